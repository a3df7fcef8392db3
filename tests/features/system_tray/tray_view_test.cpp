// The tray's picture, tooltip, badge and menu for each status, delay and appearance.

#include "features/system_tray/model/tray_view.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// The key itself stands for its text, so the table reads which text is used.
const TextLookup keys = [](const QString& key) { return key; };

// Checks the pure mapping from connection status, delay, appearance and service mode to what the
// tray shows. A delay counts only while connected and from 1 to 64999: with 0 or 65000 the icon
// and tooltip still say connecting, though the menu already offers to disconnect. The texts are
// lookup keys, so no translations are needed.
TEST(TrayView, StatusDelayAndAppearanceTable) {
    struct Case {
        TrayStatus real;
        int delay;
        // Changes the picture only when disconnected; the other statuses use the same icon in both
        // appearances.
        bool dark;
        const char* icon;
        QString tooltip;
        // Reads -ms whenever there is no usable delay, even if a number was passed, as in the
        // disconnected row with 300.
        const char* badge;
        const char* item;
        // False while connecting or disconnecting, when the item only names the change under way.
        bool itemEnabled;
    };
    const QString t = kTrayTitle + QStringLiteral(" - ");
    const std::vector<Case> cases{
        {TrayStatus::connected, 120, false, "images/tray_icon_connected.svg", t + "connection.connected : 120ms", "120ms",
         "connection.disconnect", true},
        {TrayStatus::connected, 0, false, "images/tray_icon_disconnected.svg", t + "connection.connecting", "-ms",
         "connection.disconnect", true},
        {TrayStatus::connected, 65000, true, "images/tray_icon_disconnected.svg", t + "connection.connecting", "-ms",
         "connection.disconnect", true},
        {TrayStatus::connected, 64999, false, "images/tray_icon_connected.svg", t + "connection.connected : 64999ms", "64999ms",
         "connection.disconnect", true},
        {TrayStatus::connected, 1, false, "images/tray_icon_connected.svg", t + "connection.connected : 1ms", "1ms",
         "connection.disconnect", true},
        {TrayStatus::disconnected, 0, false, "images/tray_icon.svg", t + "connection.tapToConnect", "-ms", "connection.connect", true},
        {TrayStatus::disconnected, 300, true, "images/tray_icon_dark.svg", t + "connection.tapToConnect", "-ms", "connection.connect",
         true},
        {TrayStatus::connecting, 120, false, "images/tray_icon_disconnected.svg", t + "connection.connecting", "-ms",
         "connection.connecting", false},
        {TrayStatus::disconnecting, 120, true, "images/tray_icon_disconnected.svg", t + "connection.disconnecting", "-ms",
         "connection.disconnecting", false},
    };
    for (const auto& c : cases) {
        const TrayView view = trayViewOf(c.real, c.delay, c.dark, ServiceMode::proxy, keys);
        // Adds the row's tooltip to a failure message, since the checks are shared by all rows.
        SCOPED_TRACE(c.tooltip.toStdString());
        EXPECT_EQ(view.icon, QString::fromLatin1(c.icon));
        EXPECT_EQ(view.tooltip, c.tooltip);
        EXPECT_EQ(view.badge, QString::fromLatin1(c.badge));
        // Stops here on an empty menu, because front() on an empty vector is undefined.
        ASSERT_FALSE(view.menu.empty());
        EXPECT_EQ(view.menu.front().key, QStringLiteral("connection"));
        EXPECT_EQ(view.menu.front().label, QString::fromLatin1(c.item));
        EXPECT_EQ(!view.menu.front().disabled, c.itemEnabled);
    }
}

// The menu has four entries in a fixed order: connection, service modes, separator, quit.
TEST(TrayView, MenuHoldsTheServiceModesThenQuit) {
    const TrayView view = trayViewOf(TrayStatus::disconnected, 0, false, ServiceMode::tun, keys);
    // Must be fatal, as the entries are read by index below.
    ASSERT_EQ(view.menu.size(), 4u);
    const auto& modes = view.menu[1];
    EXPECT_EQ(modes.kind, TrayMenuItem::Kind::submenu);
    EXPECT_EQ(modes.label, QStringLiteral("pages.settings.inbound.serviceMode"));
    ASSERT_EQ(modes.submenu.size(), 3u);
    QStringList keysSeen;
    for (const auto& item : modes.submenu) {
        keysSeen << item.key;
        EXPECT_EQ(item.kind, TrayMenuItem::Kind::check);
        // Exactly one mode is checked, the one passed in.
        EXPECT_EQ(item.checked, item.key == u"tun");
        EXPECT_FALSE(item.disabled);
    }
    // The order matters too: index 2 below has to be tun.
    EXPECT_EQ(keysSeen, (QStringList{QStringLiteral("proxy"), QStringLiteral("systemProxy"), QStringLiteral("tun")}));
    EXPECT_EQ(modes.submenu[2].label, QStringLiteral("pages.settings.inbound.serviceModes.tun"));
    EXPECT_EQ(view.menu[2].kind, TrayMenuItem::Kind::separator);
    EXPECT_EQ(view.menu[3].key, QStringLiteral("quit"));
    EXPECT_EQ(view.menu[3].label, QStringLiteral("common.quit"));
}

}  // namespace
}  // namespace zarvo::test
