#pragma once

#include "core/logger/log_record.h"
#include "core/model/error_object.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zarvo {

// The error-reporting client's levels.
enum class ReportLevel { debug, info, warning, error, fatal };

QString reportLevelName(ReportLevel level);

// The person an event is about. Every event that leaves the filter carries the blank user.
struct ReportUser {
    QString id;
    QString username;
    QString email;
    QString ipAddress;

    bool operator==(const ReportUser&) const = default;
};

// A trail entry kept by the client and attached to the events that follow it.
struct ReportBreadcrumb {
    QString message;
    QString category;
    QString type;
    QDateTime timestamp;
    ReportLevel level = ReportLevel::info;
    QVariantMap data;

    bool operator==(const ReportBreadcrumb&) const = default;
};

// One report.
struct ReportEvent {
    std::optional<ErrorObject> error;
    QDateTime timestamp;
    QString logger;
    std::optional<ReportLevel> level;
    std::optional<QString> message;
    QVariantMap extra;
    std::optional<ReportUser> user;
    std::optional<QString> stackTrace;
    QString serverName;
    QList<ReportBreadcrumb> breadcrumbs;
};

// What the client passes along with an event or breadcrumb: the log record it came from.
struct ReportHint {
    std::optional<log::LogRecord> record;
};

}  // namespace zarvo
