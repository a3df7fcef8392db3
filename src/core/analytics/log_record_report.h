#pragma once

#include "core/analytics/report_event.h"
#include "core/logger/log_record.h"
#include "core/model/error_object.h"

#include <optional>

namespace zarvo {

// All and Debug give debug, Info info, Warning warning, Error error; Off gives none.
std::optional<ReportLevel> toReportLevel(log::Level level);

// The error object a log record carries, with its kind, or none.
inline std::optional<ErrorObject> recordError(const log::LogRecord& record) { return record.error; }

// The event of a record: its error, time in UTC, logger, level, message and sequence number.
ReportEvent toEvent(const log::LogRecord& record);
// The breadcrumb of a record: category "log", type "debug", level info when the record's gives
// none, and the record's error, stack trace, logger name and sequence number as data.
ReportBreadcrumb toBreadcrumb(const log::LogRecord& record);

}  // namespace zarvo
