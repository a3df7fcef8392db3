// The scrolling line: one line high (taller with a larger font), still when it fits, and bouncing
// between its ends with pauses when it does not.

#include "features/common/widget/custom_text_scroll.h"
#include "support/test_env.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo::test {
namespace {

TEST(CustomTextScroll, IsOneLineHighAndGrowsWithTheFont) {
    CustomTextScroll line(QStringLiteral("Chain: Psiphon via Frankfurt"));
    const int base = line.height();
    EXPECT_EQ(base, int(std::ceil(QFontMetricsF(line.font()).height())));
    QFont larger = line.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    line.setFont(larger);
    EXPECT_NEAR(line.height(), 2 * base, 3);
}

TEST(CustomTextScroll, StandsStillWhenItFitsAndBouncesWhenItDoesNot) {
    state::ManualScheduler clock;
    CustomTextScroll line(QStringLiteral("short"), nullptr, clock);
    line.resize(400, line.height());
    line.show();
    clock.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(line.offset(), 0);
    EXPECT_EQ(clock.pendingCount(), 0u) << "a line that fits does not tick";

    line.setText(QStringLiteral("a much longer line of text that cannot fit into forty pixels at all"));
    line.resize(40, line.height());
    ASSERT_GT(line.overflow(), 0);
    clock.advance(std::chrono::milliseconds(1950));
    EXPECT_EQ(line.offset(), 0) << "pauses first";
    // Then 30 px a second toward its end, where it pauses again and comes back.
    clock.advance(std::chrono::milliseconds(450));
    EXPECT_NEAR(line.offset(), 30.0 * 0.396, 1.0);
    clock.advance(std::chrono::seconds(60));
    EXPECT_GE(line.offset(), 0);
    EXPECT_LE(line.offset(), line.overflow());
}

}  // namespace
}  // namespace zarvo::test
