#pragma once

// An outbound group as the proxies page shows it: the group the core reported, shared with every
// other reader and never copied, seen through an order (positions into it) and, once the user has
// picked an outbound and before the core reports it, that selection. A group of tens of thousands
// of outbounds costs its order (an int per outbound) here, not a copy of its messages.

#include "features/proxy/model/proxies_sort.h"

#include "v2/tcore/core.pb.h"

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

class OrderedOutboundGroup {
public:
    using Group = std::shared_ptr<const tcore::OutboundGroup>;

    // `group` (present) in `sort`'s order. Reads the whole group for any order but the core's: for
    // a large group, make it off the event loop.
    OrderedOutboundGroup(Group group, ProxiesSort sort);

    // The same group in the same order with `tag` selected.
    std::shared_ptr<const OrderedOutboundGroup> withSelected(std::string tag) const;

    int size() const { return _group->items_size(); }
    // The outbound shown at `position` (0 <= position < size()).
    const tcore::OutboundInfo& item(int position) const {
        return _group->items(_order ? (*_order)[std::size_t(position)] : position);
    }
    const std::string& tag() const { return _group->tag(); }
    // The selected outbound's tag: the one picked here, else the core's.
    const std::string& selected() const { return _selected ? *_selected : _group->selected(); }
    bool isSelected(int position) const { return item(position).tag() == selected(); }
    // The position of the outbound with `tag`, or -1.
    int positionOf(const std::string& tag) const;
    // The group as the core reported it.
    const Group& group() const { return _group; }

    // The outbounds in the order shown.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = tcore::OutboundInfo;
        using difference_type = std::ptrdiff_t;
        using pointer = const tcore::OutboundInfo*;
        using reference = const tcore::OutboundInfo&;
        Iterator() = default;
        Iterator(const OrderedOutboundGroup* group, int position) : _group(group), _position(position) {}
        reference operator*() const { return _group->item(_position); }
        pointer operator->() const { return &_group->item(_position); }
        Iterator& operator++() {
            ++_position;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++_position;
            return before;
        }
        bool operator==(const Iterator& other) const { return _position == other._position; }

    private:
        const OrderedOutboundGroup* _group = nullptr;
        int _position = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    OrderedOutboundGroup() = default;

    Group _group;
    // Null: the core's order.
    std::shared_ptr<const std::vector<int>> _order;
    std::optional<std::string> _selected;
};

// The positions of the group's items in `sort`'s order, or none for the core's order (`unsorted`).
// The other orders put the members that are groups themselves first and then compare the tags by
// UTF-16 code unit (`name`), the measured delays with the untested (0) last (`delay`), or the
// traffic, upload plus download, most first (`usage`). Items ranked equal keep their order.
std::optional<std::vector<int>> outboundOrder(const tcore::OutboundGroup& group, ProxiesSort sort);

}  // namespace zarvo
