#include "features/profile/model/subscription_info.h"

#include "core/db/column_value.h"
#include "core/model/record_hash.h"

#include <algorithm>

namespace zarvo {

double SubscriptionInfo::ratio() const {
    if (total == 0) return 0.0;
    const double used = (double(upload) + double(download)) / double(total);
    return std::clamp(used, 0.0, 1.0);
}

db::Duration SubscriptionInfo::remaining(const QDateTime& now) const {
    // An expiry a few hundred thousand years away (as a server may send) is as far as a Duration
    // reaches, not a wrapped count.
    const qint64 millis = now.msecsTo(expire);
    qint64 micros = 0;
    if (__builtin_mul_overflow(millis, qint64(1000), &micros))
        return millis < 0 ? db::Duration::min() : db::Duration::max();
    return db::Duration(micros);
}

bool SubscriptionInfo::isExpired(const QDateTime& now) const { return expire <= now; }

QString SubscriptionInfo::toString() const {
    return QStringLiteral("SubscriptionInfo(upload: %1, download: %2, total: %3, expire: %4, webPageUrl: %5, supportUrl: %6)")
        .arg(QString::number(upload), QString::number(download), QString::number(total), db::valueText(expire),
             db::valueText(webPageUrl), db::valueText(supportUrl));
}

size_t qHash(const SubscriptionInfo& i, size_t seed) {
    return hashCombine(seed, hashFields(i.upload, i.download, i.total, i.expire, i.webPageUrl, i.supportUrl));
}

}  // namespace zarvo
