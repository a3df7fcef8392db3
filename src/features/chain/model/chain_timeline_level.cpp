/*
 * Maps the levels of the chain diagram and the layer modes to what the views show: names, texts,
 * icons, colours and the matching layer. The functions keep no state; titles and descriptions come
 * from the caller's text lookup, under keys built from the level's name. The switches have no
 * default case, so a compiler can warn when a new enumerator is left out.
 */
#include "features/chain/model/chain_timeline_level.h"

#include "core/theme/status_colours.h"

namespace zarvo {

QString chainTimelineLevelName(ChainTimelineLevel level) {
    switch (level) {
    case ChainTimelineLevel::app: return QStringLiteral("app");
    case ChainTimelineLevel::extraSecurity: return QStringLiteral("extraSecurity");
    case ChainTimelineLevel::mainProfile: return QStringLiteral("mainProfile");
    case ChainTimelineLevel::unblocker: return QStringLiteral("unblocker");
    case ChainTimelineLevel::filtering: return QStringLiteral("filtering");
    }
    return {};
}

std::pair<QString, QString> present(ChainTimelineLevel level, const TextLookup& texts) {
    // The name is part of the text key, so changing one loses its texts: unblocker gives
    // "pages.settings.chain.levels.unblocker.title" and the same key ending in ".msg".
    const QString base = QStringLiteral("pages.settings.chain.levels.") + chainTimelineLevelName(level);
    const QString title = texts(base + QStringLiteral(".title"));
    if (level == ChainTimelineLevel::mainProfile) return {title, QString()};
    return {title, texts(base + QStringLiteral(".msg"))};
}

QString chainTimelineLevelIcon(ChainTimelineLevel level) {
    switch (level) {
    case ChainTimelineLevel::app: return ChainConst::iconByPlatform();
    case ChainTimelineLevel::extraSecurity: return QStringLiteral("security");
    case ChainTimelineLevel::mainProfile: return QStringLiteral("lan");
    case ChainTimelineLevel::unblocker: return QStringLiteral("lock_open");
    case ChainTimelineLevel::filtering: return QStringLiteral("wifi");
    }
    return {};
}

// The app, the main profile and the filtering level are not chained layers and yield nullopt.
std::optional<ChainType> chainTypeOf(ChainTimelineLevel level) {
    if (level == ChainTimelineLevel::extraSecurity) return ChainType::extraSecurity;
    if (level == ChainTimelineLevel::unblocker) return ChainType::unblocker;
    return std::nullopt;
}

// Exactly one level answers true for a given status: the extra-security level for extraSecurity,
// the main profile for off or unblocker.
bool showsFinalIp(ChainTimelineLevel level, ChainStatus status) {
    if (level == ChainTimelineLevel::mainProfile) return status != ChainStatus::extraSecurity;
    if (level == ChainTimelineLevel::extraSecurity) return status == ChainStatus::extraSecurity;
    return false;
}

QString chainModeIconName(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon: return QStringLiteral("local_parking");
    case ChainMode::warp: return QStringLiteral("cloud");
    case ChainMode::profile: return QStringLiteral("link");
    }
    return {};
}

QColor chainModeColor(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon: return QColor::fromRgba(status_colours::chainPsiphon);
    case ChainMode::warp: return QColor::fromRgba(status_colours::chainWarp);
    case ChainMode::profile: return QColor::fromRgba(status_colours::chainProfile);
    }
    // An invalid QColor, reached only with a value outside the enumerators.
    return {};
}

}  // namespace zarvo
