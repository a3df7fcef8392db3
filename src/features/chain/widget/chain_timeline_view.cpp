/*
 * Stacks one timeline per entry of kChainTimelineLevels, top to bottom without gaps, and keeps
 * them for lookup by level.
 */
#include "features/chain/widget/chain_timeline_view.h"

#include <QVBoxLayout>

namespace zarvo {

ChainTimelineView::ChainTimelineView(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chainTimelineView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (ChainTimelineLevel level : kChainTimelineLevels) {
        auto* timeline = new ChainTimeline(container, level, {}, this);
        _levels.push_back(timeline);
        column->addWidget(timeline);
    }
    // Spare height goes below the last level instead of stretching the levels.
    column->addStretch(1);
}

// The level's numeric value is the index, so kChainTimelineLevels must list the levels in the
// order of their values, starting at zero.
ChainTimeline* ChainTimelineView::level(ChainTimelineLevel level) const { return _levels[std::size_t(level)]; }

}  // namespace zarvo
