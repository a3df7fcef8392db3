#include "features/profile/model/subscription_info.h"

#include "core/db/column_value.h"

#include <algorithm>

namespace zarvo {

double SubscriptionInfo::ratio() const {
    if (total == 0) return 0.0;
    const double used = (double(upload) + double(download)) / double(total);
    return std::clamp(used, 0.0, 1.0);
}

db::Duration SubscriptionInfo::remaining(const QDateTime& now) const {
    return std::chrono::milliseconds(now.msecsTo(expire));
}

bool SubscriptionInfo::isExpired(const QDateTime& now) const { return expire <= now; }

QString SubscriptionInfo::toString() const {
    return QStringLiteral("SubscriptionInfo(upload: %1, download: %2, total: %3, expire: %4, webPageUrl: %5, supportUrl: %6)")
        .arg(QString::number(upload), QString::number(download), QString::number(total), db::valueText(expire),
             db::valueText(webPageUrl), db::valueText(supportUrl));
}

}  // namespace zarvo
