// The tray icon and its menu over the real connection (stand-in core on loopback) and a recording
// window: what a click on the icon and on each menu item does, and what the menu shows after.

#include "core/localization/translations_provider.h"
#include "features/connection/connection_test_env.h"
#include "features/connection/notifier/service_running.h"
#include "features/system_tray/notifier/system_tray_notifier.h"
#include "features/system_tray/widget/system_tray.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/recording_window.h"
#include "singbox/options/config_options.h"
#include "tavrikcore/init_signal.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace zarvo::test {
namespace {

class SystemTrayTest : public ConnectionStackTest {
protected:
    std::vector<state::Override> moreOverrides() override {
        return {windowManagerProvider.overrideWithValue(std::static_pointer_cast<WindowManager>(window)),
                darkAppearanceProvider.overrideWithValue(std::function<bool()>([] { return false; }))};
    }
    void SetUp() override {
        ConnectionStackTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(awaitTask(state::future(*container, translationsProvider)).has_value());
        ASSERT_TRUE(awaitTask(state::future(*container, windowNotifierProvider)).has_value());
        tray = std::make_unique<SystemTray>(*container);
    }
    void TearDown() override {
        tray.reset();
        ConnectionStackTest::TearDown();
    }

    // The menu's action of `key` as it stands now (the menu is rebuilt on every change).
    QAction* item(const char* key) const {
        const auto found = tray->menu()->findChildren<QAction*>(QString::fromLatin1(key));
        return found.size() == 1 ? found.front() : nullptr;
    }
    bool itemReads(const char* key, const char* label, bool enabled) const {
        return waitUntil([&] {
            QAction* action = item(key);
            return action && action->text() == QLatin1String(label) && action->isEnabled() == enabled;
        });
    }
    bool running() { return container->read(serviceRunningProvider); }
    void click(const char* key) {
        QAction* action = item(key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }

    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
    std::unique_ptr<SystemTray> tray;
};

TEST_F(SystemTrayTest, TheIconDocksWhenATrayAppearsLaterAndAHiddenWindowReturnsWhenItGoes) {
    // Started before the panel: no tray, no icon, and hiding only minimises.
    tray.reset();
    window->tray = false;
    tray = std::make_unique<SystemTray>(*container);
    EXPECT_FALSE(tray->docked());
    EXPECT_FALSE(tray->icon()->isVisible());
    EXPECT_FALSE(window->iconShown);
    window->calls.clear();
    container->notifier(windowNotifierProvider)->hide();
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("showMinimized")});

    // The panel starts: the icon docks, and hiding hides.
    window->tray = true;
    tray->checkTray();
    EXPECT_TRUE(tray->docked());
    EXPECT_TRUE(tray->icon()->isVisible());
    EXPECT_TRUE(window->iconShown);
    window->calls.clear();
    container->notifier(windowNotifierProvider)->hide();
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("skipTaskbar")}));

    // The panel goes while the window is hidden: the window comes back.
    window->tray = false;
    window->calls.clear();
    tray->checkTray();
    EXPECT_FALSE(tray->docked());
    EXPECT_FALSE(window->iconShown);
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("showMinimized"), QStringLiteral("showInTaskbar")}));
    EXPECT_TRUE(window->visible);

    // Quitting removes the icon for good.
    window->tray = true;
    tray->remove();
    tray->checkTray();
    EXPECT_FALSE(tray->icon()->isVisible());
}

TEST_F(SystemTrayTest, TheConnectionItemConnectsAndDisconnects) {
    addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(itemReads("connection", "Connect", true));
    EXPECT_TRUE(tray->icon()->toolTip().endsWith(QStringLiteral(" - Tap to connect")));

    click("connection");
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    EXPECT_TRUE(running());
    // Connected, whether or not a delay was measured yet: the item offers to disconnect.
    ASSERT_TRUE(itemReads("connection", "Disconnect", true));

    click("connection");
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    EXPECT_FALSE(running());
    EXPECT_TRUE(itemReads("connection", "Connect", true));
}

TEST_F(SystemTrayTest, AServiceModeItemStoresTheModeAndTheRebuiltMenuChecksIt) {
    ASSERT_TRUE(waitUntil([&] { return item("systemProxy") && item("systemProxy")->isChecked(); }));
    click("tun");
    ASSERT_TRUE(waitUntil([&] { return container->read(singbox::ConfigOptions::serviceMode) == ServiceMode::tun; }));
    ASSERT_TRUE(waitUntil([&] { return item("tun") && item("tun")->isChecked(); }));
    EXPECT_FALSE(item("systemProxy")->isChecked());
    EXPECT_EQ(item("tun")->text(), QStringLiteral("VPN"));
    EXPECT_TRUE(logs.contains(QStringLiteral("SystemTrayNotifier"), QStringLiteral("switching service mode: [tun]")));

    click("proxy");
    ASSERT_TRUE(waitUntil([&] { return container->read(singbox::ConfigOptions::serviceMode) == ServiceMode::proxy; }));
    ASSERT_TRUE(waitUntil([&] { return item("proxy") && item("proxy")->isChecked(); }));
    // Each rebuild replaces the submenu: the old ones do not pile up under the menu.
    EXPECT_EQ(tray->menu()->findChildren<QMenu*>().size(), 1);
}

TEST_F(SystemTrayTest, QuitAbortsARunningConnectionThenDestroysTheWindow) {
    addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    ASSERT_TRUE(itemReads("quit", "Quit", true));

    click("quit");
    ASSERT_TRUE(waitUntil([&] { return window->count("destroy") == 1; }));
    EXPECT_FALSE(running());
}

TEST_F(SystemTrayTest, AnOpenMenuStaysOpenThroughARebuildAndAConnectionWithItsItemsUpdatedInPlace) {
    addProfile(QStringLiteral("Alpha"));
    ASSERT_TRUE(itemReads("connection", "Connect", true));
    tray->menu()->popup(QPoint(20, 20));
    ASSERT_TRUE(waitUntil([&] { return tray->menu()->isVisible(); }));
    const QPointer<QAction> connectionItem = item("connection");
    const QPointer<QAction> tun = item("tun");
    ASSERT_FALSE(connectionItem.isNull());

    // The core set up again (as on a resume): every holder that follows it rebuilds, the view
    // stays the same, and so does the open menu.
    container->notifier(coreRestartSignalProvider)->restart();
    drainEvents();
    EXPECT_TRUE(tray->menu()->isVisible());
    EXPECT_EQ(item("connection"), connectionItem.data());

    // Connecting and connected: the same items change in place while the menu stays open.
    ASSERT_TRUE(awaitDone(connection()->toggleConnection()));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    ASSERT_TRUE(itemReads("connection", "Disconnect", true));
    EXPECT_TRUE(tray->menu()->isVisible());
    EXPECT_EQ(item("connection"), connectionItem.data());
    EXPECT_EQ(item("tun"), tun.data());
    tray->menu()->close();

    // The items still act: the service mode is stored and checked in the same submenu.
    click("tun");
    ASSERT_TRUE(waitUntil([&] { return container->read(singbox::ConfigOptions::serviceMode) == ServiceMode::tun; }));
    ASSERT_TRUE(waitUntil([&] { return !tun.isNull() && tun->isChecked(); }));
    EXPECT_EQ(tray->menu()->findChildren<QMenu*>().size(), 1);
}

TEST_F(SystemTrayTest, ALeftClickHidesOrShowsTheWindowAndTheContextClickLeavesItAlone) {
    ASSERT_TRUE(window->visible);
    window->calls.clear();
    emit tray->icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->visible);
    emit tray->icon()->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(window->visible);
    emit tray->icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("hide"), QStringLiteral("skipTaskbar"), QStringLiteral("show"),
                                          QStringLiteral("focus"), QStringLiteral("showInTaskbar")}));
}

}  // namespace
}  // namespace zarvo::test
