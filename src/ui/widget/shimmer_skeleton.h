#pragma once

#include "ui/widget/skeleton.h"

#include <QSize>

class QVariantAnimation;

namespace zarvo::ui {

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
