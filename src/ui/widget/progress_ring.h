#pragma once

#include <QWidget>

class QTimer;

namespace zarvo::ui {

// An indeterminate circular progress indicator in the palette's highlight colour: an arc that
// turns while the ring is shown (and stands still while animations are off).
class ProgressRing final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _size;
    int _angle = 0;
    QTimer* _timer;
};

}  // namespace zarvo::ui
