#include "features/proxy/model/proxies_sort.h"

#include "core/theme/status_colours.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

QString present(ProxiesSort value, const TextLookup& texts) {
    return texts(QStringLiteral("pages.proxies.sortOptions.") + EnumInfo<ProxiesSort>::name(value));
}

namespace {

// Sorts the items by a key taken once from each (groups before plain outbounds, then the key
// ascending), moving pointers only: the comparisons never reach into the messages.
template <class Key, class MakeKey>
void sortByKey(tcore::OutboundGroup& group, MakeKey makeKey) {
    auto* items = group.mutable_items();
    struct Keyed {
        bool plain;
        Key key;
        tcore::OutboundInfo* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items->size()));
    for (auto it = items->pointer_begin(); it != items->pointer_end(); ++it) keyed.push_back({!(*it)->isgroup(), makeKey(**it), *it});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.plain != b.plain) return !a.plain;
        return a.key < b.key;
    });
    auto out = items->pointer_begin();
    for (const auto& k : keyed) *out++ = k.item;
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

void sortOutboundGroup(tcore::OutboundGroup& group, ProxiesSort sort) {
    switch (sort) {
    case ProxiesSort::unsorted: return;
    case ProxiesSort::name:
        sortByKey<Utf16Tag>(group, [](const tcore::OutboundInfo& o) { return Utf16Tag{QString::fromStdString(o.tag())}; });
        return;
    case ProxiesSort::delay:
        // Untested (0) after every measured delay; equal among themselves.
        sortByKey<std::pair<bool, std::int32_t>>(group, [](const tcore::OutboundInfo& o) {
            return o.urltestdelay() == 0 ? std::pair<bool, std::int32_t>{true, 0} : std::pair<bool, std::int32_t>{false, o.urltestdelay()};
        });
        return;
    case ProxiesSort::usage:
        // Most traffic first; the sums wrap as 64-bit counters add.
        sortByKey<MostFirst>(group, [](const tcore::OutboundInfo& o) {
            return MostFirst{std::int64_t(std::uint64_t(o.upload()) + std::uint64_t(o.download()))};
        });
        return;
    }
}

QString delayText(int delay) {
    if (delay == 0) return {};
    return delay > kDelayTimeoutAbove ? QStringLiteral("×") : QString::number(delay);
}

QColor delayColor(int delay, bool dark) {
    if (delay < 800) return status_colours::delayFast(dark);
    if (delay < 1500) return status_colours::delaySlow(dark);
    return status_colours::delayBad(dark);
}

}  // namespace zarvo
