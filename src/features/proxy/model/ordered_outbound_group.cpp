#include "features/proxy/model/ordered_outbound_group.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace zarvo {

namespace {

// The positions ordered by a key taken once from each item (groups before plain outbounds, then
// the key ascending): the comparisons never reach into the messages.
template <class Key, class MakeKey>
std::vector<int> orderByKey(const tcore::OutboundGroup& group, MakeKey makeKey) {
    struct Keyed {
        bool plain;
        Key key;
        int position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(group.items_size()));
    for (int i = 0; i < group.items_size(); ++i) keyed.push_back({!group.items(i).isgroup(), makeKey(group.items(i)), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.plain != b.plain) return !a.plain;
        return a.key < b.key;
    });
    std::vector<int> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed) order.push_back(k.position);
    return order;
}

// The tags as UTF-16 text, compared code unit by code unit.
struct Utf16Tag {
    QString text;
    bool operator<(const Utf16Tag& other) const { return QStringView(text).compare(QStringView(other.text), Qt::CaseSensitive) < 0; }
};

// A count ordered from the largest down.
struct MostFirst {
    std::int64_t value;
    bool operator<(const MostFirst& other) const { return value > other.value; }
};

}  // namespace

std::optional<std::vector<int>> outboundOrder(const tcore::OutboundGroup& group, ProxiesSort sort) {
    switch (sort) {
    case ProxiesSort::unsorted: return std::nullopt;
    case ProxiesSort::name:
        return orderByKey<Utf16Tag>(group, [](const tcore::OutboundInfo& o) { return Utf16Tag{QString::fromStdString(o.tag())}; });
    case ProxiesSort::delay:
        // Untested (0) after every measured delay; equal among themselves.
        return orderByKey<std::pair<bool, std::int32_t>>(group, [](const tcore::OutboundInfo& o) {
            return o.urltestdelay() == 0 ? std::pair<bool, std::int32_t>{true, 0} : std::pair<bool, std::int32_t>{false, o.urltestdelay()};
        });
    case ProxiesSort::usage:
        // Most traffic first; the sums wrap as 64-bit counters add.
        return orderByKey<MostFirst>(group, [](const tcore::OutboundInfo& o) {
            return MostFirst{std::int64_t(std::uint64_t(o.upload()) + std::uint64_t(o.download()))};
        });
    }
    return std::nullopt;
}

OrderedOutboundGroup::OrderedOutboundGroup(Group group, ProxiesSort sort) : _group(std::move(group)) {
    if (auto order = outboundOrder(*_group, sort)) _order = std::make_shared<const std::vector<int>>(std::move(*order));
}

std::shared_ptr<const OrderedOutboundGroup> OrderedOutboundGroup::withSelected(std::string tag) const {
    auto marked = std::shared_ptr<OrderedOutboundGroup>(new OrderedOutboundGroup());
    marked->_group = _group;
    marked->_order = _order;
    marked->_selected = std::move(tag);
    return marked;
}

int OrderedOutboundGroup::positionOf(const std::string& tag) const {
    for (int i = 0; i < size(); ++i)
        if (item(i).tag() == tag) return i;
    return -1;
}

}  // namespace zarvo
