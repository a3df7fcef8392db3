#pragma once

#include "core/model/text_lookup.h"
#include "singbox/model/option_enums.h"

#include <QString>

#include <vector>

namespace zarvo {

enum class TrayStatus { disconnected, connecting, connected, disconnecting };

struct TrayMenuItem {
    enum class Kind { item, submenu, separator, check };
    QString key;
    QString label;
    Kind kind = Kind::item;
    bool checked = false;
    bool disabled = false;
    QString icon;
    std::vector<TrayMenuItem> submenu;
    bool operator==(const TrayMenuItem&) const = default;
};

// What the tray shows for one state: the picture (an asset path), the tooltip, the dock badge and
// the context menu.
struct TrayView {
    QString icon;
    QString tooltip;
    QString badge;
    std::vector<TrayMenuItem> menu;
    bool operator==(const TrayView&) const = default;
};

// A connected core whose outbound has no measured delay (below 1 ms or 65000 ms and more) is shown
// as connecting in the picture, the tooltip and the badge. The connection item follows the real
// status, so a connected app always offers "Disconnect".
TrayStatus shownTrayStatus(TrayStatus real, int delayMs);

TrayView trayViewOf(TrayStatus real, int delayMs, bool darkAppearance, ServiceMode mode, const TextLookup& texts);

// The app's title in the tooltip.
inline const QString kTrayTitle = QStringLiteral("Зарво");

}  // namespace zarvo
