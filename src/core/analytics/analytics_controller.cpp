/*
 * Keeps the user's choice about error reporting in the preference store and starts or closes the
 * reporting client to match it. build fetches the client and the store that both switches later
 * use, and yields the saved choice without starting anything itself. Each switch passes through a
 * loading state and publishes the new value once the store and the client have both succeeded; a
 * failure of either comes back as the error text.
 */
#include "core/analytics/analytics_controller.h"

#include "core/analytics/analytics_filter.h"
#include "core/analytics/analytics_log_integration.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {

namespace {
const QString analyticsKey = QString::fromLatin1(AnalyticsController::storeKey);
}

QCoro::Task<bool> AnalyticsController::build(state::Ref& ref) {
    _client = ref.read(errorReportingClientProvider);
    auto& container = ref.container();
    auto storeReady = state::future(container, sharedPreferencesProvider);
    _store = co_await storeReady;
    const auto stored = _store->get(analyticsKey);
    // Reporting is opt-out: a missing key, or a stored value that is not a bool, counts as
    // enabled.
    if (stored)
        if (const bool* enabled = std::get_if<bool>(&*stored)) co_return *enabled;
    co_return true;
}

ReportOptions AnalyticsController::reportOptions(std::shared_ptr<ReportIntegration> logIntegration) {
    ReportOptions options;
    options.dsn = QString();
    options.debug = false;
    options.serverName = QString();
    options.attachThreads = true;
    options.tracesSampleRate = 0.2;
    options.integrations.push_back(std::move(logIntegration));
    options.beforeSend = analyticsBeforeSend;
    return options;
}

QCoro::Task<std::expected<void, QString>> AnalyticsController::enableAnalytics() {
    // While the state is loading or an error, the call does nothing and still reports success, so
    // overlapping switches do not interleave.
    if (!state().isData()) co_return std::expected<void, QString>();
    logger().debug(QStringLiteral("enabling analytics"));
    // Read before the state turns to loading, which carries no settled value to decide on. If it
    // was already true, even just by default, the store is not written.
    const bool wasEnabled = state().requireValue();
    setState(state::AsyncValue<bool>::loading());
    if (!wasEnabled) {
        if (auto stored = _store->set(analyticsKey, true); !stored) co_return std::unexpected(stored.error());
    }
    auto integration = std::make_shared<AnalyticsLogIntegration>(log::Level::Info, log::Level::Error);
    // The same object is log printer and client integration; it is attached first, so it can
    // already receive lines logged while the client starts.
    if (auto* controller = log::LoggerController::instance()) controller->addPrinter(integration);
    auto client = _client;
    auto starting = client->start(reportOptions(integration));
    auto started = co_await starting;
    if (!started) co_return std::unexpected(started.error());
    setState(state::AsyncValue<bool>::data(true));
    co_return std::expected<void, QString>();
}

QCoro::Task<std::expected<void, QString>> AnalyticsController::disableAnalytics() {
    if (!state().isData()) co_return std::expected<void, QString>();
    logger().debug(QStringLiteral("disabling analytics"));
    setState(state::AsyncValue<bool>::loading());
    // Saved before the client closes, so a failed close still leaves reporting off for the next
    // build.
    if (auto stored = _store->set(analyticsKey, false); !stored) co_return std::unexpected(stored.error());
    auto client = _client;
    auto closing = client->close();
    auto closed = co_await closing;
    if (!closed) co_return std::unexpected(closed.error());
    if (auto* controller = log::LoggerController::instance()) controller->removePrinter(QStringLiteral("analytics"));
    setState(state::AsyncValue<bool>::data(false));
    co_return std::expected<void, QString>();
}

const state::AsyncNotifierProvider<AnalyticsController> analyticsControllerProvider(
    QStringLiteral("analyticsControllerProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
