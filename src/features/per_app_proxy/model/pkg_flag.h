#pragma once

// The per-app lists' vocabulary: the bits of a stored entry, the list a per-app mode acts on, and
// the texts that present the modes.

#include "core/db/app_proxy_mode.h"
#include "core/model/enum_info.h"
#include "core/model/per_app_proxy_mode.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace zarvo {

class Translations;

// The bits of a stored per-app entry.
enum class PkgFlag : qint64 {
    userSelection = 1,    // the user ticked the package
    forceDeselection = 2, // the user unticked a package the automatic list had ticked
    autoSelection = 4,    // the package is on the automatic list
};

template <>
struct EnumInfo<PkgFlag> {
    static constexpr std::array values{PkgFlag::userSelection, PkgFlag::forceDeselection, PkgFlag::autoSelection};
    static QString name(PkgFlag value);
    static QString typeName() { return QStringLiteral("PkgFlag"); }
};

constexpr qint64 bitOf(PkgFlag flag) { return static_cast<qint64>(flag); }

// `flags` with the flag's bit set; setting one of the two user bits clears the other.
qint64 addFlag(PkgFlag flag, qint64 flags);
// `flags` with the flag's bit cleared.
qint64 removeFlag(PkgFlag flag, qint64 flags);
// The tick shown for a stored entry: refused is unticked, chosen is ticked, the automatic bit
// alone (or nothing) is the indeterminate tick (none).
std::optional<bool> checkboxValue(qint64 flags);

// The list a per-app mode acts on (none for `off`), and back.
std::optional<AppProxyMode> listModeOf(PerAppProxyMode mode);
PerAppProxyMode perAppModeOf(AppProxyMode mode);

// (message, title) of a per-app mode and of a list: "Proxy all apps" / "All", "Proxy only selected
// apps" / "Proxy", "Do not proxy selected apps" / "Bypass".
std::pair<QString, QString> present(PerAppProxyMode mode, const Translations& t);
std::pair<QString, QString> present(AppProxyMode mode, const Translations& t);

}  // namespace zarvo
