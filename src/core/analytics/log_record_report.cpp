/*
 * Maps a log record to the two shapes the reporting client takes. Both share the level mapping and
 * the UTC time, but an event keeps the error as an object, for the filter to judge, while a
 * breadcrumb keeps only its text.
 */
#include "core/analytics/log_record_report.h"

namespace zarvo {

std::optional<ReportLevel> toReportLevel(log::Level level) {
    switch (level) {
    case log::Level::All:
    case log::Level::Debug: return ReportLevel::debug;
    case log::Level::Info: return ReportLevel::info;
    case log::Level::Warning: return ReportLevel::warning;
    case log::Level::Error: return ReportLevel::error;
    // Off leaves the switch and ends at the nullopt below, as would a value outside the
    // enumeration.
    case log::Level::Off: break;
    }
    return std::nullopt;
}

// The stack trace is not set here, because captureEvent overwrites that field with its own
// argument.
ReportEvent toEvent(const log::LogRecord& record) {
    ReportEvent event;
    event.error = recordError(record);
    event.timestamp = record.time.toUTC();
    event.logger = record.loggerName;
    event.level = toReportLevel(record.level);
    event.message = record.message;
    event.extra.insert(QStringLiteral("LogRecord.sequenceNumber"), record.sequenceNumber);
    return event;
}

ReportBreadcrumb toBreadcrumb(const log::LogRecord& record) {
    ReportBreadcrumb breadcrumb;
    breadcrumb.message = record.message;
    breadcrumb.category = QStringLiteral("log");
    breadcrumb.type = QStringLiteral("debug");
    breadcrumb.timestamp = record.time.toUTC();
    // A breadcrumb's level is not optional, unlike an event's, so a missing one needs a
    // substitute.
    breadcrumb.level = toReportLevel(record.level).value_or(ReportLevel::info);
    // The error and stack trace keys exist only when the record has them; the logger name and
    // sequence number are put in regardless.
    if (record.error) breadcrumb.data.insert(QStringLiteral("LogRecord.error"), record.error->toString());
    if (record.stackTrace) breadcrumb.data.insert(QStringLiteral("LogRecord.stackTrace"), *record.stackTrace);
    breadcrumb.data.insert(QStringLiteral("LogRecord.loggerName"), record.loggerName);
    breadcrumb.data.insert(QStringLiteral("LogRecord.sequenceNumber"), record.sequenceNumber);
    return breadcrumb;
}

}  // namespace zarvo
