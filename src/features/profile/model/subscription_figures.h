#pragma once

#include "features/profile/model/subscription_info.h"

#include <QDateTime>
#include <QString>

namespace zarvo {

class Translations;

// The texts a profile tile shows for a subscription's figures.
struct SubscriptionFigures {
    // Used and total size ("1.5GiB / 10GiB"), or "∞ GiB" for a total above 10 TiB.
    QString traffic;
    // For screen readers: used and total, also when the total shows as ∞.
    QString trafficLabel;
    // "Expired", "Out of quota", or the whole days left ("∞ days remaining" beyond 365 days).
    QString remaining;
    // Whether `remaining` is shown in the error colour (expired or out of quota).
    bool remainingIsError = false;

    bool operator==(const SubscriptionFigures&) const = default;
};

// The largest total that is still shown as a size: 10 TiB.
inline constexpr qint64 largestShownTotal = 10LL * 1024 * 1024 * 1024 * 1024;

SubscriptionFigures subscriptionFigures(const SubscriptionInfo& info, const Translations& texts,
                                        const QDateTime& now = QDateTime::currentDateTime());

}  // namespace zarvo
