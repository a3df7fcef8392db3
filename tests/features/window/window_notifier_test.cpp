// Restoring, showing, hiding, saving and quitting the window, over a recording window and real
// preferences.

#include "features/window/window_test_env.h"

#include <QElapsedTimer>

namespace zarvo::test {
namespace {

// The window is 400 by 300, so on the 1000 by 800 display the last accepted left edge is 1000 + 10
// - 400 = 610 and the last accepted top edge is 800 + 10 - 300 = 510. One pixel more on any side
// must fail.
TEST(WindowVisibility, FitsWithinTenPixelsOfADisplaysVisibleArea) {
    const std::vector<DisplayArea> one{{QPointF(0, 0), QSizeF(1000, 800)}};
    // The displays touch at x = 1000. A window at x = 800 spans 800 to 1200, so it is fully
    // covered by the pair, yet neither display holds it alone and it does not fit.
    const std::vector<DisplayArea> two{{QPointF(0, 0), QSizeF(1000, 800)}, {QPointF(1000, 0), QSizeF(1280, 1024)}};
    // Each entry lacks either its position or its size. The first would be large enough for the
    // window, but without an origin it cannot count as a match.
    const std::vector<DisplayArea> unknown{{std::nullopt, QSizeF(5000, 5000)}, {QPointF(0, 0), std::nullopt}};
    const std::vector<DisplayArea> none;
    const QSizeF size(400, 300);
    struct Case {
        const char* name;
        QPointF position;
        const std::vector<DisplayArea>& displays;
        bool fits;
    };
    const std::vector<Case> cases{
        {"inside", QPointF(100, 100), one, true},
        {"10 px past the left", QPointF(-10, 100), one, true},
        {"11 px past the left", QPointF(-11, 100), one, false},
        {"10 px past the top", QPointF(100, -10), one, true},
        {"11 px past the top", QPointF(100, -11), one, false},
        {"10 px past the right", QPointF(610, 100), one, true},
        {"11 px past the right", QPointF(611, 100), one, false},
        {"10 px past the bottom", QPointF(100, 510), one, true},
        {"11 px past the bottom", QPointF(100, 511), one, false},
        {"on the second display", QPointF(1500, 600), two, true},
        {"across both displays", QPointF(800, 100), two, false},
        {"displays without an area", QPointF(100, 100), unknown, false},
        {"no display", QPointF(100, 100), none, false},
        {"not a number", QPointF(qQNaN(), 100), one, false},
    };
    for (const auto& c : cases) EXPECT_EQ(windowFitsADisplay(c.position, size, c.displays), c.fits) << c.name;
}

// Nothing is stored beforehand, so the defaults apply. Comparing the whole list also shows that
// neither "move" nor "focus" was called.
TEST_F(WindowTest, FirstStartOpensCentredAtTheDefaultSizeWithoutFocus) {
    start();
    ASSERT_TRUE(window->prepared);
    EXPECT_EQ(window->prepared->size, QSizeF(868, 668));
    EXPECT_TRUE(window->prepared->centred);
    EXPECT_EQ(window->prepared->minimumSize, QSizeF(368, 568));
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("prepare"), QStringLiteral("show"), QStringLiteral("showInTaskbar")}));
}

TEST_F(WindowTest, RestoresAVisiblePositionAndTheMaximisedState) {
    store_(Preferences::windowSize, QSizeF(500, 600));
    // With the stored 500 by 600 size the far edges land at 1930 and 1090 on the 1920 by 1080
    // display, the furthest that is still accepted.
    store_(Preferences::windowPosition, std::optional<QPointF>(QPointF(1430, 490)));  // 10 px past the right and bottom
    store_(Preferences::windowMaximized, true);
    start();
    EXPECT_FALSE(window->prepared->centred);
    EXPECT_EQ(window->prepared->size, QSizeF(500, 600));
    EXPECT_EQ(window->position_, QPointF(1430, 490));
    // The position and the maximised state are applied before show, so the window first appears
    // where and how it was left.
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("prepare"), QStringLiteral("move"), QStringLiteral("maximize"),
                                          QStringLiteral("show"), QStringLiteral("showInTaskbar")}));
}

TEST_F(WindowTest, APositionOffEveryDisplayIsCentred) {
    // At the default width of 868 the right edge would be 1431 + 868 = 2299, beyond the limit of
    // 1930.
    store_(Preferences::windowPosition, std::optional<QPointF>(QPointF(1431, 100)));
    window->size_ = QSizeF(868, 668);
    start();
    EXPECT_TRUE(window->prepared->centred);
    EXPECT_FALSE(window->calls.contains(QStringLiteral("move")));
}

TEST_F(WindowTest, SilentStartStaysHiddenOrMinimisesWithoutATray) {
    store_(Preferences::silentStart, true);
    start();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("prepare")});
    EXPECT_FALSE(window->visible);

    // A tray but no icon of ours in it yet: nothing could bring a hidden window back.
    container.reset();
    // The store is kept, so silentStart still holds. The new window brings an empty call list, and
    // start() builds a new container over it.
    window = std::make_shared<RecordingWindow>();
    window->iconShown = false;
    start();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("prepare"), QStringLiteral("showMinimized")}));
}

TEST_F(WindowTest, ShowHideAndToggle) {
    start();
    window->calls.clear();
    // start() left the window visible, so the first toggle hides it and the second shows it.
    // Unlike the first start, showing it this way also asks for focus.
    notifier()->showOrHide();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("skipTaskbar")}));
    window->calls.clear();
    notifier()->showOrHide();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus"), QStringLiteral("showInTaskbar")}));

    // Without the icon hide() only minimises, and with no "skipTaskbar" in the list the taskbar
    // entry stays as the way back.
    window->iconShown = false;
    window->calls.clear();
    notifier()->hide();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("showMinimized")});
}

TEST_F(WindowTest, TheTrayIconGoingAwayBringsAHiddenWindowBackMinimised) {
    start();
    notifier()->hide();
    ASSERT_FALSE(window->visible);
    window->calls.clear();
    notifier()->trayIconChanged(false);
    // hide() had taken the window off the taskbar, so bringing it back minimised must also restore
    // that entry; otherwise there would be nothing to click.
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("showMinimized"), QStringLiteral("showInTaskbar")}));
    EXPECT_FALSE(window->iconShown);

    // Docked again, hiding hides; a visible window stays as it is when the icon goes.
    notifier()->trayIconChanged(true);
    // The window has to be visible again before the icon goes, as the hidden case was covered
    // above.
    notifier()->show(false);
    window->calls.clear();
    notifier()->trayIconChanged(false);
    EXPECT_TRUE(window->calls.isEmpty());
    notifier()->trayIconChanged(true);
    notifier()->hide();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("skipTaskbar")}));
}

TEST_F(WindowTest, SavingAMaximisedWindowWritesOnlyTheFlag) {
    start();
    window->size_ = QSizeF(700, 650);
    window->position_ = QPointF(30, 40);
    // This first save, with the window not maximised, writes all three values and sets the
    // baseline for the second save.
    notifier()->saveWindowState();
    EXPECT_FALSE(container->read(Preferences::windowMaximized));
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(700, 650));
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(30, 40));

    window->maximized = true;
    window->size_ = QSizeF(1920, 1080);
    window->position_ = QPointF(0, 0);
    notifier()->saveWindowState();
    EXPECT_TRUE(container->read(Preferences::windowMaximized));
    // The full-display 1920 by 1080 must not replace 700 by 650, because the next start prepares
    // the window with the stored size.
    EXPECT_EQ(container->read(Preferences::windowSize), QSizeF(700, 650));
    EXPECT_EQ(container->read(Preferences::windowPosition), QPointF(30, 40));
}

TEST_F(WindowTest, QuitAbortsTheConnectionThenDestroysTheWindow) {
    start();
    ASSERT_TRUE(awaitDone(notifier()->exit()));
    // The fixture's abortTask() does the counting; it is what quitConnectionAbortProvider hands
    // out here.
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(window->calls.last(), QStringLiteral("destroy"));
}

TEST_F(WindowTest, AHangingAbortStillQuitsAfterTheLimit) {
    abortHangs = true;
    start();
    QElapsedTimer clock;
    clock.start();
    // The abort never completes, so exit() can finish only by giving up on it. The 10 seconds
    // merely bound the test, while the 1900 ms check below shows that the abort was given time and
    // not skipped.
    ASSERT_TRUE(awaitDone(notifier()->exit(), std::chrono::seconds(10)));
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_EQ(window->calls.last(), QStringLiteral("destroy"));
}

}  // namespace
}  // namespace zarvo::test
