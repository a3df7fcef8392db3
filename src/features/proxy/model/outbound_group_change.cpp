/*
 * Compares two snapshots of an outbound group and sorts the difference into one of three kinds.
 * `outboundGroupChange` takes the cheapest way out: unequal sizes end it at once, equal tags at
 * every position lead to a `sameLook` check per tile, and the rest builds a tag lookup for the
 * moves. A holder of the result can later ask `isBetween` whether it belongs to the two groups at
 * hand.
 */
#include "features/proxy/model/outbound_group_change.h"

#include <string_view>
#include <unordered_map>

namespace zarvo {

namespace {

// Whether two weak and shared pointers own the same object (an address alone could be a new
// group's in the place of a freed one).
bool sameOwner(const std::weak_ptr<const OrderedOutboundGroup>& held, const OutboundGroupChange::Shown& group) {
    // Neither owner ordering before the other means one shared control block. A null `group` never
    // matches, not even a change whose ends were never set.
    return group && !held.owner_before(group) && !group.owner_before(held);
}

}  // namespace

bool OutboundGroupChange::isBetween(const Shown& before, const Shown& after) const {
    return sameOwner(from, before) && sameOwner(to, after);
}

bool sameLook(const tcore::OutboundInfo& a, const std::string& aSelected, const tcore::OutboundInfo& b, const std::string& bSelected) {
    // Download counts just as none or some: 10 and 500 bytes look alike, 0 and 10 do not.
    return a.urltestdelay() == b.urltestdelay() && (a.download() > 0) == (b.download() > 0) &&
           (a.tag() == aSelected) == (b.tag() == bSelected) && a.isgroup() == b.isgroup() && a.tagdisplay() == b.tagdisplay() &&
           a.type() == b.type() && a.groupselectedtagdisplay() == b.groupselectedtagdisplay() &&
           a.ipinfo().country_code() == b.ipinfo().country_code() && a.ipinfo().org() == b.ipinfo().org();
}

OutboundGroupChange outboundGroupChange(const OutboundGroupChange::Shown& before, const OutboundGroupChange::Shown& after) {
    OutboundGroupChange change;
    change.from = before;
    change.to = after;
    const int n = after->size();
    // `kind` still has its default, `replaced`, and both lists stay empty.
    if (before->size() != n) return change;

    bool sameOrder = true;
    for (int i = 0; i < n && sameOrder; ++i) sameOrder = before->item(i).tag() == after->item(i).tag();
    if (sameOrder) {
        change.kind = OutboundGroupChange::Kind::restyled;
        for (int i = 0; i < n; ++i)
            if (!sameLook(before->item(i), before->selected(), after->item(i), after->selected())) change.changed.push_back(i);
        return change;
    }

    change.kind = OutboundGroupChange::Kind::reordered;
    std::unordered_map<std::string_view, int> placed;
    placed.reserve(std::size_t(n));
    // Of duplicate tags `emplace` keeps the first position. Before a, b, c and after c, a, d give
    // `movedTo` 1, -1, 0.
    for (int i = 0; i < n; ++i) placed.emplace(after->item(i).tag(), i);
    change.movedTo.resize(std::size_t(n), -1);
    for (int i = 0; i < n; ++i)
        if (const auto found = placed.find(before->item(i).tag()); found != placed.end()) change.movedTo[std::size_t(i)] = found->second;
    return change;
}

}  // namespace zarvo
