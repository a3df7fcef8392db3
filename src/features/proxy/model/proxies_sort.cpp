#include "features/proxy/model/proxies_sort.h"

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

// Groups before plain outbounds; within each, `less`.
template <class Less>
void sortItems(tcore::OutboundGroup& group, Less less) {
    auto* items = group.mutable_items();
    std::stable_sort(items->pointer_begin(), items->pointer_end(), [&](const tcore::OutboundInfo* a, const tcore::OutboundInfo* b) {
        if (a->isgroup() != b->isgroup()) return a->isgroup();
        return less(*a, *b);
    });
}

void sortByName(tcore::OutboundGroup& group) {
    // The tags as UTF-16 once, then the pointers in that order.
    auto* items = group.mutable_items();
    struct Keyed {
        QString tag;
        tcore::OutboundInfo* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items->size()));
    for (auto it = items->pointer_begin(); it != items->pointer_end(); ++it) keyed.push_back({QString::fromStdString((*it)->tag()), *it});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.item->isgroup() != b.item->isgroup()) return a.item->isgroup();
        return QStringView(a.tag).compare(QStringView(b.tag), Qt::CaseSensitive) < 0;
    });
    auto out = items->pointer_begin();
    for (const auto& k : keyed) *out++ = k.item;
}

}  // namespace

void sortOutboundGroup(tcore::OutboundGroup& group, ProxiesSort sort) {
    switch (sort) {
    case ProxiesSort::unsorted: return;
    case ProxiesSort::name: sortByName(group); return;
    case ProxiesSort::delay:
        sortItems(group, [](const tcore::OutboundInfo& a, const tcore::OutboundInfo& b) {
            const int x = a.urltestdelay(), y = b.urltestdelay();
            if (x == 0 || y == 0) return x != 0 && y == 0;
            return x < y;
        });
        return;
    case ProxiesSort::usage:
        sortItems(group, [](const tcore::OutboundInfo& a, const tcore::OutboundInfo& b) {
            // Wrapping sums, as 64-bit counters add.
            const auto total = [](const tcore::OutboundInfo& o) {
                return std::int64_t(std::uint64_t(o.upload()) + std::uint64_t(o.download()));
            };
            return total(a) > total(b);
        });
        return;
    }
}

QString delayText(int delay) {
    if (delay == 0) return {};
    return delay > kDelayTimeoutAbove ? QStringLiteral("×") : QString::number(delay);
}

QColor delayColor(int delay, bool dark) {
    // The standard material palette: green / light green, deep orange accent / orange, red / red accent.
    if (delay < 800) return dark ? QColor(0xFF8BC34A) : QColor(0xFF4CAF50);
    if (delay < 1500) return dark ? QColor(0xFFFF9800) : QColor(0xFFFF6E40);
    return dark ? QColor(0xFFFF5252) : QColor(0xFFF44336);
}

}  // namespace zarvo
