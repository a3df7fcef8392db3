// The window's shortcuts under the offscreen platform: Ctrl+W hides, Ctrl+V opens the add-profile
// sheet with the clipboard's text (empty included) unless a text field takes the paste itself,
// and nothing before the overlay layer exists.

#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/profile/widget/profile_sheets.h"
#include "features/shortcut/widget/shortcut_wrapper.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/recording_window.h"
#include "support/overlay_kit.h"
#include "ui/notice_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

std::vector<state::Override> overrides(std::shared_ptr<test::RecordingWindow> window) {
    auto all = noticeWidgetOverrides();
    all.push_back(windowManagerProvider.overrideWithValue(std::static_pointer_cast<WindowManager>(window)));
    all.push_back(appSheetsOverride());
    return all;
}

class ShortcutTest : public ::testing::Test {
protected:
    ShortcutTest() : at({1100, 760}, overrides(window)) {
        new ShortcutWrapper(*at.container, &at.window);
        at.window.activateWindow();
        at.window.setFocus();
    }
    ~ShortcutTest() override { QGuiApplication::clipboard()->clear(); }

    AddProfileModal* sheet() { return qobject_cast<AddProfileModal*>(at.layer->top()); }

    std::shared_ptr<test::RecordingWindow> window = std::make_shared<test::RecordingWindow>();
    test::OverlayWindow at;
};

TEST_F(ShortcutTest, CtrlWHidesWithoutAsking) {
    QTest::keyClick(&at.window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window->count("hide"), 1);
    EXPECT_TRUE(at.layer->panels().empty());
    QTest::keyClick(&at.window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->count("hide"), 1) << "only the exact modifier";
}

TEST_F(ShortcutTest, CtrlVOpensTheAddProfileSheetWithTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/sub"));
    QTest::keyClick(&at.window, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->url(), QStringLiteral("https://example.com/sub"));
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return at.layer->panels().empty(); }));

    QGuiApplication::clipboard()->clear();
    at.window.setFocus();
    QTest::keyClick(&at.window, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->url().value_or(QStringLiteral("-")), QString());
}

TEST_F(ShortcutTest, ATextFieldKeepsItsOwnPaste) {
    auto* field = new QLineEdit(&at.window);
    field->show();
    field->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("typed"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("typed"));
    test::drainEvents();
    EXPECT_TRUE(at.layer->panels().empty());
}

TEST_F(ShortcutTest, NothingBeforeTheOverlayLayerExists) {
    delete at.layer.data();
    at.container->read(ui::rootNavKeyProvider)->layer = nullptr;
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/sub"));
    QTest::keyClick(&at.window, Qt::Key_V, Qt::ControlModifier);
    test::drainEvents();
    EXPECT_EQ(window->count("hide"), 0);
}

}  // namespace
}  // namespace zarvo
