#pragma once

#include "ui/widget/skeleton.h"

#include <QColor>
#include <QPalette>
#include <QSize>

#include <functional>

class QVariantAnimation;

namespace zarvo::ui {

// The placeholder with a sweep of the secondary colour across it, repeating while it is shown.
class ShimmerSkeleton : public Skeleton {
    Q_OBJECT
public:
    explicit ShimmerSkeleton(int width = 48, int height = 18, int durationMs = 1000, QWidget* parent = nullptr);
    QSize sizeHint() const override { return _size; }
    double phase() const { return _phase; }
    // The plain colour the placeholder stands on, from its palette (so it follows a live theme
    // change). With it the placeholder paints its whole rectangle itself: each frame of the sweep
    // repaints its own pixels only, not the widgets behind it.
    void setBackdrop(std::function<QColor(const QPalette&)> backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSize _size;
    double _phase = 0;
    std::function<QColor(const QPalette&)> _backdrop;
    class QVariantAnimation* _sweep;
};

}  // namespace zarvo::ui
