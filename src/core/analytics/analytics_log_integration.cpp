/*
 * Feeds log records to the reporting client as events and breadcrumbs. The client's start runs
 * call, which stores the hub; until then, and once the client is gone, onLog drops its records.
 */
#include "core/analytics/analytics_log_integration.h"

#include "core/analytics/analytics_filter.h"
#include "core/analytics/log_record_report.h"

namespace zarvo {

namespace {
// Off is ruled out by name because the rest is a plain numeric comparison of the enumerators.
bool reaches(log::Level level, log::Level minimum) {
    return level != log::Level::Off && static_cast<int>(level) >= static_cast<int>(minimum);
}

// Takes its arguments by value because onLog does not await the task, which may outlive the
// caller's record.
QCoro::Task<> report(std::shared_ptr<ErrorReportingClient> hub, log::LogRecord record, bool asEvent, bool asBreadcrumb) {
    if (asEvent) {
        auto capturing = hub->captureEvent(toEvent(record), record.stackTrace, ReportHint{record});
        co_await capturing;
    }
    // Added after the capture, so an event does not list its own record among its breadcrumbs.
    if (asBreadcrumb) hub->addBreadcrumb(toBreadcrumb(record), ReportHint{record});
}
}  // namespace

AnalyticsLogIntegration::AnalyticsLogIntegration(log::Level minBreadcrumbLevel, log::Level minEventLevel)
    : _minBreadcrumbLevel(minBreadcrumbLevel), _minEventLevel(minEventLevel) {}

void AnalyticsLogIntegration::call(ErrorReportingClient& hub) {
    // Held weakly, because the client's options own this integration and a strong pointer back
    // would keep both alive for good.
    _hub = hub.weak_from_this();
    hub.addIntegrationName(QString::fromLatin1(name));
}

void AnalyticsLogIntegration::onLog(const log::LogRecord& record) {
    if (!canLogEvent(recordError(record))) return;
    auto hub = _hub.lock();
    if (!hub) return;
    report(std::move(hub), record, reaches(record.level, _minEventLevel), reaches(record.level, _minBreadcrumbLevel));
}

}  // namespace zarvo
