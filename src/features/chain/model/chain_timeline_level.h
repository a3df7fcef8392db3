#pragma once

#include "core/model/text_lookup.h"
#include "features/chain/model/chain_type.h"
#include "singbox/model/option_enums.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace zarvo {

// The levels of the chain diagram, in the order they are stacked: the app, the extra-security
// layer, the main profile, the unblocker layer and the final bypass of local filtering.
enum class ChainTimelineLevel { app, extraSecurity, mainProfile, unblocker, filtering };

inline constexpr std::array kChainTimelineLevels{ChainTimelineLevel::app, ChainTimelineLevel::extraSecurity,
                                                 ChainTimelineLevel::mainProfile, ChainTimelineLevel::unblocker,
                                                 ChainTimelineLevel::filtering};

// "app", "extraSecurity", ...
QString chainTimelineLevelName(ChainTimelineLevel level);
// The level's title and description (empty for the main profile).
std::pair<QString, QString> present(ChainTimelineLevel level, const TextLookup& texts);
// The Material icon of the level.
QString chainTimelineLevelIcon(ChainTimelineLevel level);
// The layer whose mode button the level's header carries, if any.
std::optional<ChainType> chainTypeOf(ChainTimelineLevel level);
// Whether the connector below the level ends in an arrowhead: every level but the last.
inline bool hasArrowHead(ChainTimelineLevel level) { return level != ChainTimelineLevel::filtering; }
// Whether the level's header shows "Final IP": the exit address belongs to the extra-security
// layer while it is on, and to the main profile otherwise.
bool showsFinalIp(ChainTimelineLevel level, ChainStatus status);

// The Material icon and colour of a mode.
QString chainModeIconName(ChainMode mode);
QColor chainModeColor(ChainMode mode);

}  // namespace zarvo
