#pragma once

// How a group of outbounds differs from the group shown before it, as the proxies grid needs to
// know: the same outbounds in the same order (and which of their tiles look different), as many in
// another order (where each earlier outbound went), or another list. Worked out beside the sorting,
// on a worker for a large group, so the event loop only applies it.

#include "features/proxy/model/ordered_outbound_group.h"

#include <memory>
#include <vector>

namespace zarvo {

struct OutboundGroupChange {
    using Shown = std::shared_ptr<const OrderedOutboundGroup>;

    enum class Kind {
        restyled,   // the same tags in the same order
        reordered,  // as many outbounds in another order
        replaced,   // another number of outbounds
    };

    Kind kind = Kind::replaced;
    // restyled: the positions whose tile looks different, ascending.
    std::vector<int> changed;
    // reordered: for each position of the earlier group, the position of its tag in the new one
    // (-1 when the tag is gone).
    std::vector<int> movedTo;

    // Whether this is the change from `before` to `after` (the very groups, not equal ones).
    bool isBetween(const Shown& before, const Shown& after) const;

    // The groups it was worked out between, held weakly: a change keeps neither alive.
    std::weak_ptr<const OrderedOutboundGroup> from;
    std::weak_ptr<const OrderedOutboundGroup> to;
};

// Whether two outbounds look the same on their tiles, each with its group's selection.
bool sameLook(const tcore::OutboundInfo& a, const std::string& aSelected, const tcore::OutboundInfo& b, const std::string& bSelected);

// The change from `before` to `after`; both present. Reads both whole: for a large group, call it
// where the group is sorted, off the event loop.
OutboundGroupChange outboundGroupChange(const OutboundGroupChange::Shown& before, const OutboundGroupChange::Shown& after);

}  // namespace zarvo
