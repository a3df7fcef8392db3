#pragma once

// The chain diagram: one level (`ChainTimeline`) is its header bar (`ChainTimelineHeader`: icon,
// title, the "Final IP" mark and, on a layer's level, the layer's `ChainModeButton`) over a row of
// the connector (`ChainTimelineArrow`) and the level's description with the views the page gives.
// `ChainTimelineView` stacks the five levels. The views keep no state: they follow "chain-status"
// and the layers' mode preferences, which the mode menus write.

#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/widget/chain_timeline_arrow.h"
#include "features/chain/widget/chain_timeline_header.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace zarvo {

// One level: the header, then the connector beside the description and the given views.
class ChainTimeline final : public QWidget {
    Q_OBJECT
public:
    ChainTimeline(state::Container& container, ChainTimelineLevel level, std::vector<QWidget*> children = {},
                  QWidget* parent = nullptr);
    ChainTimelineHeader* header() const { return _header; }
    ChainTimelineArrow* arrow() const { return _arrow; }
    // The description, or none on the main profile's level.
    QLabel* description() const { return _description; }

private:
    ChainTimelineLevel _level;
    ChainTimelineHeader* _header = nullptr;
    ChainTimelineArrow* _arrow = nullptr;
    QLabel* _description = nullptr;
};

}  // namespace zarvo
