#pragma once

#include "core/analytics/error_reporting_client.h"
#include "core/logger/printer.h"

#include <memory>

namespace zarvo {

// Both an integration of the reporting client and the log printer "analytics": records of Info
// and above become breadcrumbs, records of Error and above also events, unless their error may
// not be logged.
class AnalyticsLogIntegration final : public ReportIntegration,
                                      public log::Printer,
                                      public std::enable_shared_from_this<AnalyticsLogIntegration> {
public:
    static constexpr auto name = "AnalyticsLogIntegration";

    explicit AnalyticsLogIntegration(log::Level minBreadcrumbLevel = log::Level::Info,
                                     log::Level minEventLevel = log::Level::Error);

    // Remembers the hub and adds its name to the hub's integrations.
    void call(ErrorReportingClient& hub) override;
    void onLog(const log::LogRecord& record) override;

    log::Level minBreadcrumbLevel() const { return _minBreadcrumbLevel; }
    log::Level minEventLevel() const { return _minEventLevel; }

private:
    std::weak_ptr<ErrorReportingClient> _hub;
    log::Level _minBreadcrumbLevel;
    log::Level _minEventLevel;
};

}  // namespace zarvo
