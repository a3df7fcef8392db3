#pragma once

#include "core/analytics/error_reporting_client.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_store.h"
#include "core/state/providers.h"

#include <QString>

#include <expected>
#include <memory>

namespace zarvo {

// Whether error reporting is on, kept under the store key "enable_analytics" (absent means on).
// Enabling adds the "analytics" log printer and starts the reporting client with an empty
// endpoint; disabling closes the client and removes the printer. Both pass through loading and do
// nothing unless a value is loaded. A failure of the store or the client is given to the caller
// and leaves the state loading.
class AnalyticsController : public state::AsyncNotifier<bool>, private log::AppLogger<AnalyticsController> {
public:
    static constexpr auto storeKey = "enable_analytics";

    QCoro::Task<bool> build(state::Ref& ref) override;

    QCoro::Task<std::expected<void, QString>> enableAnalytics();
    QCoro::Task<std::expected<void, QString>> disableAnalytics();

    // The client settings used when enabling: empty endpoint, no debug output, empty server name,
    // threads attached, traces sampled at 0.2, the log integration and the before-send filter.
    static ReportOptions reportOptions(std::shared_ptr<ReportIntegration> logIntegration);

private:
    std::shared_ptr<PreferencesStore> _store;
    std::shared_ptr<ErrorReportingClient> _client;
};

extern const state::AsyncNotifierProvider<AnalyticsController> analyticsControllerProvider;

}  // namespace zarvo
