/*
 * Gives the proxies page its words and colours: the translated label of a sort order, and the text
 * and colour of a delay.
 */
#include "features/proxy/model/proxies_sort.h"

#include "core/theme/status_colours.h"

namespace zarvo {

QString present(ProxiesSort value, const TextLookup& texts) {
    return texts(QStringLiteral("pages.proxies.sortOptions.") + EnumInfo<ProxiesSort>::name(value));
}

QString delayText(int delay) {
    if (delay == 0) return {};
    return delay > kDelayTimeoutAbove ? QStringLiteral("×") : QString::number(delay);
}

QColor delayColor(int delay, bool dark) {
    // Each bound belongs to the slower band: 799 is fast, 800 slow, 1500 bad. An untested 0 falls
    // in the fast band, but `delayText` gives it no text.
    if (delay < 800) return status_colours::delayFast(dark);
    if (delay < 1500) return status_colours::delaySlow(dark);
    return status_colours::delayBad(dark);
}

}  // namespace zarvo
