// The colour schemes, the icon font, the adaptive menu and where menus open, the animated text,
// the placeholders and the asset index.

#include "ui/assets.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/adaptive_menu.h"
#include "ui/widget/animated_text.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/menu_placement.h"
#include "ui/widget/page_frame.h"
#include "ui/widget/shimmer_skeleton.h"

#include <QImage>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QHBoxLayout>

#include <gtest/gtest.h>

using namespace zarvo::ui;

namespace {

// Each pair is a text colour and the surface it is drawn on. 4.5 is the contrast ratio WCAG AA
// asks of normal text, so a change to how the scheme is derived from its seed must keep every
// listed pair at or above it.
TEST(ColorSchemeTest, TextOnItsBackgroundIsReadableInBothSchemes) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const auto c = ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), dark);
        const std::pair<QColor, QColor> pairs[] = {
            {c.onPrimary, c.primary},
            {c.onPrimaryContainer, c.primaryContainer},
            {c.onSecondaryContainer, c.secondaryContainer},
            {c.onSurface, c.surface},
            {c.onSurface, c.surfaceContainerHigh},
            {c.onSurfaceVariant, c.surfaceContainer},
            {c.onError, c.error},
            {c.primary, c.surface},
        };
        for (const auto& [text, back] : pairs) EXPECT_GE(contrastRatio(text, back), 4.5) << text.name().toStdString() << " on " << back.name().toStdString();
        EXPECT_EQ(c.dark, dark);
    }
    // The black page swaps the background, so the text colour has to be measured again, against
    // pure black.
    const auto black = ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), true).withBlackPage();
    EXPECT_EQ(black.background, QColor(0, 0, 0));
    EXPECT_GE(contrastRatio(black.onSurface, black.background), 4.5);
}

TEST(IconsTest, MaterialIconsDrawByName) {
    ASSERT_TRUE(Icons::available()) << "fonts-material-design-icons-iconfont is missing";
    const QIcon icon = Icons::icon(QStringLiteral("settings"), Qt::black, 24);
    const QImage image = icon.pixmap(24, 24).toImage();
    // Counts pixels more than half opaque, which leaves out the faint edges of antialiasing. An
    // empty pixmap fails the lower bound.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128;
    // One glyph, not the word "settings" squeezed into the box.
    EXPECT_GT(inked, 60);
    // Three quarters of the 576 pixels is 432; a solid box would exceed it.
    EXPECT_LT(inked, 24 * 24 * 3 / 4);
}

TEST(AdaptiveMenuTest, SubMenusAndDividers) {
    QWidget parent;
    int tapped = 0;
    const auto tap = AdaptiveMenuItem::action([&tapped] { ++tapped; });
    // The third field asks for a divider after the item. It is set on "one" and "last", so three
    // items become five actions: one, divider, group, last, divider. The group carries the same
    // tap as the others, so a wrongly connected group would show up in the counter.
    std::vector<AdaptiveMenuItem> items{
        {QStringLiteral("one"), {}, true, tap, std::nullopt},
        {QStringLiteral("group"), {}, false, tap, std::vector<AdaptiveMenuItem>{{QStringLiteral("inner"), {}, false, tap, std::nullopt}}},
        {QStringLiteral("last"), {}, true, nullptr, std::nullopt},
    };
    QWidget* anchor = nullptr;
    std::function<void()> toggle;
    // The builder receives the function that opens and closes the menu and returns the anchor. The
    // test keeps that function and calls it directly instead of clicking the button.
    AdaptiveMenu menu(items, [&](QWidget* p, std::function<void()> t) {
        toggle = std::move(t);
        return anchor = new QPushButton(QStringLiteral("anchor"), p);
    }, &parent);
    EXPECT_EQ(menu.anchor(), anchor);
    const auto actions = menu.menu()->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("one"));
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[2]->menu(), nullptr) << "an item with sub-items is a sub-menu";
    EXPECT_EQ(actions[2]->menu()->actions().front()->text(), QStringLiteral("inner"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("last"));
    EXPECT_TRUE(actions[4]->isSeparator()) << "a divider after the last item too";
    actions[2]->trigger();
    EXPECT_EQ(tapped, 0) << "the action of an item with sub-items is not used";
    actions[0]->trigger();
    EXPECT_EQ(tapped, 1);

    parent.show();
    toggle();
    // The menu is still open when toggle returns, so opening it must not block until it closes.
    EXPECT_TRUE(menu.menu()->isVisible());
    // Laid out, the last divider has its line's room at the bottom of the menu.
    const QRect last = menu.menu()->actionGeometry(actions[4]);
    EXPECT_GT(last.height(), 0);
    EXPECT_GT(last.top(), menu.menu()->actionGeometry(actions[3]).top());
    toggle();
    EXPECT_FALSE(menu.menu()->isVisible());

    AdaptiveMenuItem a{QStringLiteral("x"), {}, false, tap, std::nullopt};
    AdaptiveMenuItem b = a;
    // Equality includes the callback: a copy keeps the same one and stays equal, with an equal
    // hash as QHash requires. Replacing only onTap is enough to make the two differ.
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.onTap = AdaptiveMenuItem::action([] {});
    EXPECT_FALSE(a == b);
}

TEST(MenuPlacementTest, AMenuOpensUnderItsAnchorEndAlignedAndInsideTheWindow) {
    const QSize size(200, 150);
    const QRect window(100, 100, 600, 400);
    // Ends at y 400 instead of 500, which leaves too little room both below and above the last
    // case's anchor.
    const QRect shortWindow(100, 100, 600, 300);
    struct Case {
        const char* name;
        QRect anchor;
        Qt::LayoutDirection direction;
        QRect window;
        QRect expected;
    };
    // The anchor at x 660, 40 wide, ends at 700, so a 200 wide menu starts at 500, and its top is
    // 110 + 40 = 150. Near the start the same sum gives 150 - 200 = -50, moved to the window's
    // 100. With the anchor at y 440, below would end at 480 + 150 = 630, past 500, so the menu
    // goes to 440 - 150 = 290. In the short window below ends at 420, past 400, and above starts
    // at 80, before 100, so the top becomes 400 - 150 = 250.
    const std::vector<Case> cases{
        {"left to right, at the right edge", QRect(660, 110, 40, 40), Qt::LeftToRight, window, QRect(500, 150, 200, 150)},
        {"right to left, at the left edge", QRect(100, 110, 40, 40), Qt::RightToLeft, window, QRect(100, 150, 200, 150)},
        {"an anchor near the start is pushed back in", QRect(110, 110, 40, 40), Qt::LeftToRight, window, QRect(100, 150, 200, 150)},
        {"no room below: above the anchor", QRect(660, 440, 40, 40), Qt::LeftToRight, window, QRect(500, 290, 200, 150)},
        {"no room either way: inside the window", QRect(660, 230, 40, 40), Qt::LeftToRight, shortWindow, QRect(500, 250, 200, 150)},
    };
    for (const Case& c : cases) {
        const QRect placed = menuGeometry(c.anchor, size, c.window, c.direction);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(c.window.contains(placed)) << c.name;
    }
}

TEST(MenuPlacementTest, TheAdaptiveMenuOfAnAnchorAtTheEndStaysInTheWindowInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.setGeometry(100, 100, 500, 400);
        auto* row = new QHBoxLayout(&window);
        // The stretch pushes the anchor to the end of the row: the right in left to right, the
        // left in right to left. A menu wider than its button must then grow back towards the
        // start to stay inside.
        row->addStretch(1);
        std::function<void()> toggle;
        std::vector<AdaptiveMenuItem> items{{QStringLiteral("a rather long entry of the menu"), {}, false, nullptr, std::nullopt},
                                            {QStringLiteral("another"), {}, false, nullptr, std::nullopt}};
        AdaptiveMenu menu(items, [&](QWidget* p, std::function<void()> t) {
            toggle = std::move(t);
            auto* anchor = new QPushButton(QStringLiteral("..."), p);
            // Kept at the top so that there is room below and the menu need not open above its
            // anchor.
            row->addWidget(anchor, 0, Qt::AlignTop);
            return anchor;
        }, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        toggle();
        ASSERT_TRUE(menu.menu()->isVisible());
        // A menu is a window of its own with a geometry in screen coordinates, so the window and
        // the anchor are mapped to the screen before they are compared with it.
        const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect anchor(menu.anchor()->mapToGlobal(QPoint(0, 0)), menu.anchor()->size());
        const QRect placed = menu.menu()->geometry();
        EXPECT_TRUE(area.contains(placed)) << int(direction);
        // QRect::bottom() is the last row inside the rectangle, so one more is the first row under
        // the anchor.
        EXPECT_EQ(placed.top(), anchor.bottom() + 1) << int(direction);
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(placed.right(), anchor.right()) << "the menu ends where its button ends";
        else
            EXPECT_EQ(placed.left(), anchor.left()) << "the menu ends where its button ends";
        menu.menu()->close();
    }
}

TEST(BackButtonTest, ItsFocusRingShowsOnlyForTheKeyboard) {
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* field = new QLineEdit(&page);
    row->addWidget(field);
    QToolButton* back = makeBackButton(&page, [] {});
    row->addWidget(back);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // A property that was never set reads as false, so "no ring" holds before the first focus
    // change too.
    const auto ring = [back] { return back->property("keyboardFocus").toBool(); };

    // Handed the focus by the program (as when the page before it goes away): no ring.
    back->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(back->hasFocus());
    EXPECT_FALSE(ring());
    // Reached with Tab: the ring, until the focus leaves.
    field->setFocus(Qt::OtherFocusReason);
    // A real key press lets Qt move the focus itself, with Tab as the reason; setFocus above
    // passes another reason on purpose.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(back->hasFocus());
    EXPECT_TRUE(ring());
    // The page has just two controls in its Tab order, so the focus wraps round to the field.
    QTest::keyClick(back, Qt::Key_Tab);
    EXPECT_FALSE(back->hasFocus());
    EXPECT_FALSE(ring());
}

TEST(AnimatedTextTest, ChangesAnimateOverTheirLength) {
    AnimatedText text(QStringLiteral("Connect"));
    text.setText(QStringLiteral("Connecting"));
    EXPECT_EQ(text.text(), QStringLiteral("Connecting"));
    // Read before the event loop runs again, so the animation has had no time to finish.
    EXPECT_LT(text.progress(), 1.0);
    Animations::setEnabled(false);
    text.setText(QStringLiteral("Connected"));
    EXPECT_EQ(text.progress(), 1.0);
    // The switch is shared, so it is turned on again for later tests. EXPECT lets the test reach
    // this line even after a failed check.
    Animations::setEnabled(true);
}

TEST(ElidedLabelTest, TheTextStandsAtTheLeadingEdgeInEitherDirection) {
    // The columns where ink was drawn, in a label much wider than its text.
    const auto inkColumns = [](Qt::LayoutDirection direction) {
        ElidedLabel label(QStringLiteral("Europe Plus"));
        label.setLayoutDirection(direction);
        label.resize(400, label.sizeHint().height());
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Only children are drawn, not the window background, so a pixel that is not transparent
        // belongs to the text.
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Starting outside the image on both sides means that a label without ink returns -1 as
        // its last column, which the ASSERT_GE checks catch.
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    const auto [ltrFirst, ltrLast] = inkColumns(Qt::LeftToRight);
    ASSERT_GE(ltrLast, 0);
    EXPECT_LT(ltrFirst, 10);
    EXPECT_LT(ltrLast, 200);
    const auto [rtlFirst, rtlLast] = inkColumns(Qt::RightToLeft);
    ASSERT_GE(rtlLast, 0);
    EXPECT_GT(rtlFirst, 200);
    EXPECT_GT(rtlLast, 390);
}

TEST(SkeletonTest, SizesOfThePlaceholders) {
    Skeleton plain;
    EXPECT_EQ(plain.size(), QSize(48, 18));
    ShimmerSkeleton shimmer(48, 18, 1000);
    EXPECT_EQ(shimmer.size(), QSize(48, 18));
}

TEST(AssetsTest, TheLogoFitsItsBoxCentred) {
    const QPixmap logo = Assets::images::logo.svg(64, 32);
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(logo.size(), QSize(64, 32));
    const QImage image = logo.toImage();
    // In a 64 by 32 box a centred square covers columns 16 to 47: column 2 is empty margin and
    // column 32 is the middle of the logo.
    EXPECT_EQ(qAlpha(image.pixel(2, 16)), 0) << "the square logo is centred in a wide box";
    EXPECT_GT(qAlpha(image.pixel(32, 16)), 0);
    const QImage tinted = Assets::images::trayIcon.svg(32, std::nullopt, QColor(Qt::red)).toImage();
    EXPECT_EQ(tinted.size(), QSize(32, 32));
    // A transparent pixel would read as red 0, so this also shows that the icon has ink here.
    EXPECT_EQ(QColor(tinted.pixel(16, 10)).red(), 255);
}

}  // namespace
