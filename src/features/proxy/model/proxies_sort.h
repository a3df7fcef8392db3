#pragma once

#include "core/model/enum_info.h"
#include "core/model/text_lookup.h"

#include <QColor>
#include <QString>

#include <array>

namespace zarvo {

// The orders of the proxies page (`outboundOrder` makes them).
enum class ProxiesSort { unsorted, name, delay, usage };

template <>
struct EnumInfo<ProxiesSort> {
    static constexpr std::array values{ProxiesSort::unsorted, ProxiesSort::name, ProxiesSort::delay, ProxiesSort::usage};
    static QString name(ProxiesSort value) {
        switch (value) {
        case ProxiesSort::unsorted: return QStringLiteral("unsorted");
        case ProxiesSort::name: return QStringLiteral("name");
        case ProxiesSort::delay: return QStringLiteral("delay");
        case ProxiesSort::usage: return QStringLiteral("usage");
        }
        return {};
    }
    static QString typeName() { return QStringLiteral("ProxiesSort"); }
};

// "Default", "Alphabetically", "By delay", "By usage" in English.
QString present(ProxiesSort value, const TextLookup& texts);

// Delays above this are a timed-out test.
inline constexpr int kDelayTimeoutAbove = 65000;

// What a tile shows for a delay: nothing for 0 (not tested), the number up to 65000, else "×".
QString delayText(int delay);

// The colour of a delay (a timed-out one counts as slow) in the light or the dark theme.
QColor delayColor(int delay, bool dark);

// The columns of the outbound grid for an available width: one per 268, at least one.
inline constexpr int kProxyTileMinWidth = 268;
inline int proxyGridColumns(int width) { return width / kProxyTileMinWidth > 1 ? width / kProxyTileMinWidth : 1; }

}  // namespace zarvo
