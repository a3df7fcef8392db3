#pragma once

#include "core/state/container.h"
#include "features/chain/widget/chain_timeline.h"

#include <QWidget>

#include <vector>

namespace zarvo {

// The whole diagram, the five levels from the app to the final bypass, for a page to place.
class ChainTimelineView final : public QWidget {
    Q_OBJECT
public:
    explicit ChainTimelineView(state::Container& container, QWidget* parent = nullptr);
    ChainTimeline* level(ChainTimelineLevel level) const;

private:
    std::vector<ChainTimeline*> _levels;
};

}  // namespace zarvo
