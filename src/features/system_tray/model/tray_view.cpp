/*
 * Works out everything the tray shows from plain values, without touching any widget. `trayViewOf`
 * uses two statuses side by side: the shown one, corrected by the measured delay, picks the
 * picture, tooltip and badge, while the real one drives the connection item. The menu keys set
 * here come back when an item is clicked, so they must match what the click handler compares
 * against.
 */
#include "features/system_tray/model/tray_view.h"

namespace zarvo {

// Only the connected status can change here. Delays of 1 and 64999 still count as measured; 0 and
// 65000 turn it into connecting.
TrayStatus shownTrayStatus(TrayStatus real, int delayMs) {
    if (real == TrayStatus::connected && (delayMs < 1 || delayMs > 64999)) return TrayStatus::connecting;
    return real;
}

namespace {

TrayMenuItem itemOf(QString key, QString label, TrayMenuItem::Kind kind = TrayMenuItem::Kind::item) {
    TrayMenuItem item;
    item.key = std::move(key);
    item.label = std::move(label);
    item.kind = kind;
    return item;
}

// The dark appearance matters only while disconnected; the other statuses have one picture each
// for both appearances.
QString iconOf(TrayStatus shown, bool dark) {
    switch (shown) {
        case TrayStatus::disconnected:
            return dark ? QStringLiteral("images/tray_icon_dark.svg") : QStringLiteral("images/tray_icon.svg");
        case TrayStatus::connecting:
        case TrayStatus::disconnecting: return QStringLiteral("images/tray_icon_disconnected.svg");
        case TrayStatus::connected: return QStringLiteral("images/tray_icon_connected.svg");
    }
    // Reached only by a value outside the enumeration, since each status returns above.
    return QStringLiteral("images/tray_icon.svg");
}

QString statusText(TrayStatus shown, const TextLookup& texts) {
    switch (shown) {
        case TrayStatus::disconnected: return texts(QStringLiteral("connection.tapToConnect"));
        case TrayStatus::connecting: return texts(QStringLiteral("connection.connecting"));
        case TrayStatus::connected: return texts(QStringLiteral("connection.connected"));
        case TrayStatus::disconnecting: return texts(QStringLiteral("connection.disconnecting"));
    }
    return {};
}

// The key is the same in every status and only the label changes. During a transition the item is
// disabled and its label names what is going on instead of an action.
TrayMenuItem connectionItem(TrayStatus real, const TextLookup& texts) {
    TrayMenuItem item = itemOf(QStringLiteral("connection"), QString());
    switch (real) {
        case TrayStatus::disconnected: item.label = texts(QStringLiteral("connection.connect")); break;
        case TrayStatus::connecting:
            item.label = texts(QStringLiteral("connection.connecting"));
            item.disabled = true;
            break;
        case TrayStatus::connected: item.label = texts(QStringLiteral("connection.disconnect")); break;
        case TrayStatus::disconnecting:
            item.label = texts(QStringLiteral("connection.disconnecting"));
            item.disabled = true;
            break;
    }
    return item;
}

}  // namespace

// Connected with a delay of 42, the badge is "42ms" and the tooltip ends in " : 42ms". Connected
// with a delay of 0, the badge is "-ms", the tooltip carries the connecting text without a number,
// and the menu still offers to disconnect.
TrayView trayViewOf(TrayStatus real, int delayMs, bool darkAppearance, ServiceMode mode, const TextLookup& texts) {
    const TrayStatus shown = shownTrayStatus(real, delayMs);
    TrayView view;
    view.icon = iconOf(shown, darkAppearance);
    view.tooltip = kTrayTitle + QStringLiteral(" - ") + statusText(shown, texts);
    if (shown == TrayStatus::connected) {
        view.badge = QString::number(delayMs) + QStringLiteral("ms");
        view.tooltip += QStringLiteral(" : ") + QString::number(delayMs) + QStringLiteral("ms");
    } else {
        view.badge = QStringLiteral("-ms");
    }

    view.menu.push_back(connectionItem(real, texts));
    TrayMenuItem modes = itemOf(QString(), texts(QStringLiteral("pages.settings.inbound.serviceMode")), TrayMenuItem::Kind::submenu);
    modes.icon = QStringLiteral("images/tray_icon.svg");
    for (const ServiceMode choice : serviceModeChoices) {
        // The option's name is the key, so a click can be turned back into the mode by name. The
        // check mark goes to the choice equal to the current mode.
        TrayMenuItem item = itemOf(QString::fromLatin1(optionName(choice)), present(choice, texts), TrayMenuItem::Kind::check);
        item.checked = choice == mode;
        modes.submenu.push_back(std::move(item));
    }
    view.menu.push_back(std::move(modes));
    view.menu.push_back(itemOf(QString(), QString(), TrayMenuItem::Kind::separator));
    view.menu.push_back(itemOf(QStringLiteral("quit"), texts(QStringLiteral("common.quit"))));
    return view;
}

}  // namespace zarvo
