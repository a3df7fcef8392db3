// A block shown and hidden by its height: quick toggles, animations on, end where the last one
// asked, with the block's full height given back and one animation on it at most.

#include "support/test_env.h"
#include "ui/theme/theme.h"
#include "ui/widget/height_reveal.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

// The parameter is the list of setShown calls to make, in order. The animation switch is shared by
// the whole process, so it is set before each test and turned off after it.
class HeightRevealTest : public ::testing::TestWithParam<std::vector<bool>> {
protected:
    void SetUp() override { Animations::setEnabled(true); }
    void TearDown() override { Animations::setEnabled(false); }
};

TEST_P(HeightRevealTest, QuickTogglesEndWhereTheLastOneAsked) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* block = new QLabel(QStringLiteral("interval\nslider"), &window);
    column->addWidget(block);
    column->addStretch(1);
    window.resize(300, 300);
    window.show();
    auto* reveal = new HeightReveal(block, std::chrono::milliseconds(120));
    for (bool shown : GetParam()) {
        reveal->setShown(shown);
        // 30 ms is a quarter of the 120 ms animation, so the next toggle arrives while the last
        // one is still under way.
        QTest::qWait(30);
        // A replaced animation has to be gone from the block, not merely stopped, or it would
        // still be counted.
        EXPECT_LE(block->findChildren<QAbstractAnimation*>().size(), 1u);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !reveal->running(); }));
    const bool last = GetParam().back();
    EXPECT_EQ(reveal->shown(), last);
    EXPECT_EQ(block->isVisible(), last);
    // QWIDGETSIZE_MAX is Qt's value for no limit; a height cap left behind would keep clipping the
    // block.
    EXPECT_EQ(block->maximumHeight(), QWIDGETSIZE_MAX);
    if (last) {
        // The layout gives the block its height only once the posted events have run. The stretch
        // takes the spare room.
        test::drainEvents();
        EXPECT_EQ(block->height(), block->sizeHint().height());
    }
}

// The lists include asking for the state the block already has, and the same request twice in a
// row.
INSTANTIATE_TEST_SUITE_P(Toggles, HeightRevealTest,
                         ::testing::Values(std::vector<bool>{false}, std::vector<bool>{false, true},
                                           std::vector<bool>{false, true, false}, std::vector<bool>{true},
                                           std::vector<bool>{false, false, true, true, false, true, false, true}));

TEST(HeightRevealStillTest, WithoutAnimationsItChangesAtOnce) {
    Animations::setEnabled(false);
    QWidget window;
    auto* block = new QLabel(QStringLiteral("interval"), &window);
    window.show();
    HeightReveal* reveal = new HeightReveal(block, std::chrono::milliseconds(300));
    reveal->setShown(false);
    EXPECT_FALSE(reveal->running());
    EXPECT_TRUE(block->isHidden());
    reveal->setShown(true, false);
    EXPECT_TRUE(block->isVisible());
}

}  // namespace
}  // namespace zarvo::ui
