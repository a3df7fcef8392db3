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
    CustomTextScroll line(QStringLiteral("short"));
    line.resize(400, line.height());
    line.show();
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(line.offset(), 0);

    line.setText(QStringLiteral("a much longer line of text that cannot fit into forty pixels at all"));
    line.resize(40, line.height());
    ASSERT_GT(line.overflow(), 0);
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(line.offset(), 0) << "pauses first";
    ASSERT_TRUE(waitUntil([&] { return line.offset() > 5; }, std::chrono::seconds(3)));
}

}  // namespace
}  // namespace zarvo::test
