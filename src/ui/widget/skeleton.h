#pragma once

#include <QWidget>

namespace zarvo::ui {

// A loading placeholder: a rounded bar 48 by 18 (radius 8) in the hint colour at 16 %.
class Skeleton : public QWidget {
    Q_OBJECT
public:
    explicit Skeleton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {48, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the bar; the shimmer paints over it.
    void paintBar(class QPainter& painter);
};

}  // namespace zarvo::ui
