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

// The placeholder with a sweep of the secondary colour across it, repeating while it is shown.
class ShimmerSkeleton : public Skeleton {
    Q_OBJECT
public:
    explicit ShimmerSkeleton(int width = 48, int height = 18, int durationMs = 1000, QWidget* parent = nullptr);
    QSize sizeHint() const override { return _size; }
    double phase() const { return _phase; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSize _size;
    double _phase = 0;
    class QVariantAnimation* _sweep;
};

}  // namespace zarvo::ui
