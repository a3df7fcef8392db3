#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace zarvo::ui {

// A line of text whose changes animate over 250 ms: the new text fades in, grows from 0.88 to the
// full width and slides down from a fifth of its height above, centred on the old one.
class AnimatedText : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedText(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    QSize sizeHint() const override;
    // 0 at the change, 1 when done.
    double progress() const { return _progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    QString _previous;
    double _progress = 1.0;
    QVariantAnimation* _animation = nullptr;
};

}  // namespace zarvo::ui
