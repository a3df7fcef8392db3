/*
 * Works on the bits of a stored per-app entry and translates between the per-app mode and the list
 * it acts on. Changes to an entry go through `addFlag` and `removeFlag`, which return new flags
 * and leave storing them to the caller. `checkboxValue` reads the two user bits back as a tick.
 */
#include "features/per_app_proxy/model/pkg_flag.h"

#include "core/localization/translations.h"

namespace zarvo {

QString EnumInfo<PkgFlag>::name(PkgFlag value) {
    switch (value) {
    case PkgFlag::userSelection: return QStringLiteral("userSelection");
    case PkgFlag::forceDeselection: return QStringLiteral("forceDeselection");
    case PkgFlag::autoSelection: return QStringLiteral("autoSelection");
    }
    return {};
}

qint64 addFlag(PkgFlag flag, qint64 flags) {
    // The opposite user bit goes first: adding `userSelection` to 6 clears 2, leaving 4, and then
    // sets 1, giving 5. The automatic bit survives.
    if (flag == PkgFlag::userSelection) flags = removeFlag(PkgFlag::forceDeselection, flags);
    if (flag == PkgFlag::forceDeselection) flags = removeFlag(PkgFlag::userSelection, flags);
    return flags | bitOf(flag);
}

qint64 removeFlag(PkgFlag flag, qint64 flags) { return flags & ~bitOf(flag); }

std::optional<bool> checkboxValue(qint64 flags) {
    // Refusal is tested first, so it wins if both user bits are set. Flags 6 give false, 5 give
    // true, and 4 or 0 give no value.
    if (flags & bitOf(PkgFlag::forceDeselection)) return false;
    if (flags & bitOf(PkgFlag::userSelection)) return true;
    return std::nullopt;
}

std::optional<AppProxyMode> listModeOf(PerAppProxyMode mode) {
    switch (mode) {
    case PerAppProxyMode::off: return std::nullopt;
    case PerAppProxyMode::include: return AppProxyMode::include;
    case PerAppProxyMode::exclude: return AppProxyMode::exclude;
    }
    return std::nullopt;
}

PerAppProxyMode perAppModeOf(AppProxyMode mode) {
    return mode == AppProxyMode::include ? PerAppProxyMode::include : PerAppProxyMode::exclude;
}

std::pair<QString, QString> present(PerAppProxyMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().routing().generalOptions().perAppProxy().modes();
    switch (mode) {
    case PerAppProxyMode::off: return {modes.allMsg(), modes.all()};
    case PerAppProxyMode::include: return {modes.proxyMsg(), modes.proxy()};
    case PerAppProxyMode::exclude: return {modes.bypassMsg(), modes.bypass()};
    }
    return {};
}

// Going through the per-app mode keeps a list's texts identical to those of its mode.
std::pair<QString, QString> present(AppProxyMode mode, const Translations& t) { return present(perAppModeOf(mode), t); }

}  // namespace zarvo
