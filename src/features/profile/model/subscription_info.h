#pragma once

#include "core/db/date_time_codec.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zarvo {

// The figures a subscription reports.
struct SubscriptionInfo {
    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;  // the traffic allowance in bytes
    QDateTime expire;
    std::optional<QString> webPageUrl;
    std::optional<QString> supportUrl;

    // The share of the allowance used up, (upload + download) / total within 0.0 to 1.0; 0.0 when
    // there is no allowance figure (total 0).
    double ratio() const;
    // `expire` minus `now`; negative once the subscription has ended.
    db::Duration remaining(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Whether `expire` is at or before `now`.
    bool isExpired(const QDateTime& now = QDateTime::currentDateTime()) const;

    bool operator==(const SubscriptionInfo&) const = default;
    // "SubscriptionInfo(upload: 5, download: 5, total: 20, expire: …, webPageUrl: null, supportUrl: null)"
    QString toString() const;
};

// Over the six fields, as equality.
size_t qHash(const SubscriptionInfo& info, size_t seed = 0);

}  // namespace zarvo
