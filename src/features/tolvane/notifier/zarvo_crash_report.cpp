/*
 * Connects the crash recorder to the container's consent, version and endpoints. The settings
 * report, the start-up provider and the connection recorder all end in zarvoCrashSend, which
 * settles the consent and passes on the address policy and candidates. The start-up route first
 * looks at what is pending and may wait for a connection to return. The pending crash and the
 * session marker are reached through static functions of ZarvoCrash, so all three routes work on
 * the same state.
 */
#include "features/tolvane/notifier/zarvo_crash_report.h"

#include "core/analytics/analytics_controller.h"
#include "core/app_info/app_info.h"
#include "core/state/sleep.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/notifier/tolvane_providers.h"

namespace zarvo {

namespace {

// Whether the user lets the app send reports by itself: the analytics preference; no consent when
// it cannot be read.
QCoro::Task<bool> automaticConsent(state::Container& container) {
    try {
        auto loading = state::future(container, analyticsControllerProvider);
        const bool on = co_await loading;
        co_return on;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QString> appVersion(state::Container& container) {
    auto loading = state::future(container, appInfoProvider);
    const AppInfoEntity info = co_await loading;
    co_return info.version;
}

bool connectedNow(state::Container& container) {
    const auto status = container.read(connectionNotifierProvider);
    const ConnectionStatus* value = status.valueOrNull();
    // A loading or failed status does not count as connected, even if it still carries an earlier
    // value.
    return status.isData() && value && value->is<ConnectionStatus::Connected>();
}

}  // namespace

// The container is held by reference across the awaits, so it must outlive the returned task.
QCoro::Task<bool> zarvoCrashSend(state::Container& container, QString app, QString note, ReportRequest request) {
    if (!ZarvoCrash::supportDirectory()) co_return false;
    bool consent = request == ReportRequest::manual;
    // A manual request is its own consent, so the analytics preference is read only for automatic
    // reports.
    if (!consent) {
        auto asking = automaticConsent(container);
        consent = co_await asking;
    }
    auto service = container.read(tolvaneServiceProvider);
    ZarvoCrash::SendOptions options;
    options.consent = consent;
    options.policy = service->endpoints().policy;
    // Passed as a function, so the list is made when the recorder asks for it; the captured
    // pointer keeps the service alive until then.
    options.candidates = [service] { return service->subscriptionCandidates(); };
    auto sending = ZarvoCrash::send(std::move(app), std::move(note), std::move(options));
    const bool sent = co_await sending;
    co_return sent;
}

QCoro::Task<bool> zarvoSendReport(state::Container& container) {
    auto versioning = appVersion(container);
    const QString version = co_await versioning;
    auto sending = zarvoCrashSend(container, version, QStringLiteral("ручной отчёт из настроек"), ReportRequest::manual);
    const bool sent = co_await sending;
    co_return sent;
}

const state::FutureProvider<std::optional<bool>> zarvoCrashReportProvider(
    QStringLiteral("zarvoCrashReportProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<std::optional<bool>> {
        state::Container& container = ref.container();
        auto found = ZarvoCrash::pending();
        if (!found.crash && found.marker.isEmpty()) co_return std::nullopt;
        // Without the user's consent nothing is sent by itself, and nothing is told.
        auto asking = automaticConsent(container);
        const bool consent = co_await asking;
        if (!consent) co_return std::nullopt;
        if (!found.crash && found.marker.isEmpty()) co_return std::nullopt;
        // Only a "connected" marker without a crash leads to the six-second wait, which gives the
        // connection time to come up again. A crash, or a marker that begins otherwise, goes
        // straight on to the report.
        if (!found.crash && found.marker.startsWith(QStringLiteral("connected"))) {
            auto waiting = state::sleepFor(container.scheduler(), kConnectedRecheck);
            co_await waiting;
            if (connectedNow(container)) {
                // Writes the marker again for the session now running, whose connection is up.
                ZarvoCrash::mark(QStringLiteral("connected"));
                co_return std::nullopt;
            }
            // The pending state may have changed during the wait, so the report is decided on a
            // fresh reading and dropped if nothing is left.
            found = ZarvoCrash::pending();
            if (!found.crash && found.marker.isEmpty()) co_return std::nullopt;
        }
        auto versioning = appVersion(container);
        const QString version = co_await versioning;
        // Consent is asked again inside this call, so a preference switched off during the wait is
        // still taken into account.
        auto sending = zarvoCrashSend(container, version, QString(), ReportRequest::automatic);
        const bool sent = co_await sending;
        co_return sent;
    });

namespace {

class RecorderReports final : public ConnectionCrashRecorder {
public:
    explicit RecorderReports(state::Container& container) : _container(container) {}
    void mark(const QString& state) override { ZarvoCrash::mark(state); }
    // Whether the report was accepted is dropped, because the interface returns no value.
    QCoro::Task<> send(QString version, QString note) override {
        auto sending = zarvoCrashSend(_container, std::move(version), std::move(note), ReportRequest::automatic);
        co_await sending;
    }

private:
    // Not owned: the recorder and the tasks it returns must not be used after the container is
    // gone.
    state::Container& _container;
};

}  // namespace

std::shared_ptr<ConnectionCrashRecorder> zarvoConnectionCrashRecorder(state::Container& container) {
    return std::make_shared<RecorderReports>(container);
}

}  // namespace zarvo
