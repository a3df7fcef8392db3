/*
 * Turns a subscription's byte counts and expiry into the texts of a profile tile, judging expiry
 * and days left against the same `now`.
 */
#include "features/profile/model/subscription_figures.h"

#include "core/localization/translations.h"
#include "utils/byte_formatter.h"

#include <chrono>

namespace zarvo {

SubscriptionFigures subscriptionFigures(const SubscriptionInfo& info, const Translations& texts, const QDateTime& now) {
    const auto& subInfo = texts.components().subscriptionInfo();
    const qint64 used = info.upload + info.download;
    SubscriptionFigures out;
    out.traffic = info.total <= largestShownTotal ? ByteFormatter::sizeOf(used, info.total) : QStringLiteral("∞ GiB");
    out.trafficLabel = subInfo.remainingTrafficSemanticLabel(ByteFormatter::sizeGB(used), ByteFormatter::sizeGB(info.total));
    // Expiry is tested before the quota, so a subscription that is both ended and used up reads as
    // expired.
    if (info.isExpired(now)) {
        out.remaining = subInfo.expired();
        out.remainingIsError = true;
    } else if (info.ratio() >= 1.0) {
        out.remaining = subInfo.noTraffic();
        out.remainingIsError = true;
    } else {
        // The cast drops any part day: 36 hours left gives 1, 23 hours gives 0.
        const auto days = std::chrono::duration_cast<std::chrono::days>(info.remaining(now)).count();
        out.remaining = subInfo.remainingDuration(days > 365 ? QStringLiteral("∞") : QString::number(days));
    }
    return out;
}

}  // namespace zarvo
