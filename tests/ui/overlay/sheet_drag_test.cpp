/*
 * Feeds hand-built mouse events to SheetDrag and checks the share of the height it reports. A
 * press arms the drag, moves change the share by the pixels travelled over the total height passed
 * to follow(), and a release disarms it. Upward movement raises the share, and the result is held
 * between the two bounds given at construction.
 */
#include "ui/overlay/bottom_sheet.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

// A release carries no held buttons, as Qt reports the state after the event.
QMouseEvent mouse(QEvent::Type type, int y) {
    const QPointF at(10, y);
    return QMouseEvent(type, at, at, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
}

TEST(SheetDragTest, TheHandleMovesTheShareWithinItsBounds) {
    SheetDrag drag(0.6, 0.4, 0.9);
    // A move with no press before it is no drag.
    auto stray = mouse(QEvent::MouseMove, 100);
    EXPECT_FALSE(drag.follow(&stray, 1000));
    EXPECT_DOUBLE_EQ(drag.share(), 0.6);

    auto press = mouse(QEvent::MouseButtonPress, 500);
    EXPECT_FALSE(drag.follow(&press, 1000));
    auto up = mouse(QEvent::MouseMove, 400);  // 100 px up on 1000: a tenth more
    EXPECT_TRUE(drag.follow(&up, 1000));
    EXPECT_DOUBLE_EQ(drag.share(), 0.7);
    // Unbounded, 500 px above the press would give 0.6 + 0.5 = 1.1, so the upper bound 0.9 holds.
    auto far = mouse(QEvent::MouseMove, 0);
    EXPECT_TRUE(drag.follow(&far, 1000));
    EXPECT_DOUBLE_EQ(drag.share(), 0.9);
    // Likewise 0.6 - 0.5 = 0.1 stops at 0.4.
    auto down = mouse(QEvent::MouseMove, 1000);
    EXPECT_TRUE(drag.follow(&down, 1000));
    EXPECT_DOUBLE_EQ(drag.share(), 0.4);

    auto release = mouse(QEvent::MouseButtonRelease, 1000);
    EXPECT_FALSE(drag.follow(&release, 1000));
    auto after = mouse(QEvent::MouseMove, 0);
    EXPECT_FALSE(drag.follow(&after, 1000));
    EXPECT_DOUBLE_EQ(drag.share(), 0.4);

    QEvent other(QEvent::Resize);
    EXPECT_FALSE(SheetDrag::isDragEvent(&other));
    EXPECT_TRUE(SheetDrag::isDragEvent(&press));
}

}  // namespace
}  // namespace zarvo::ui
