#include "features/connection/notifier/connection_services.h"

#include "core/haptic/haptic_service.h"
#include "core/state/container.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "utils/detached_task.h"

namespace zarvo {

namespace {

// The taps go to the haptic service, which gives them when the user has feedback on.
class ServiceHaptics final : public ConnectionHaptics {
public:
    explicit ServiceHaptics(std::shared_ptr<HapticService> service) : _service(std::move(service)) {}
    void lightImpact() override { startDetached(_service->lightImpact()); }
    void mediumImpact() override { startDetached(_service->mediumImpact()); }
    void heavyImpact() override { startDetached(_service->heavyImpact()); }

private:
    std::shared_ptr<HapticService> _service;
};

// The session mark goes to the crash recorder's file; a report is an automatic one (sent only
// while the user's analytics preference is on).
class RecorderReports final : public ConnectionCrashRecorder {
public:
    explicit RecorderReports(state::Container& container) : _container(container) {}
    void mark(const QString& state) override { ZarvoCrash::mark(state); }
    QCoro::Task<> send(QString version, QString note) override {
        auto sending = zarvoCrashSend(_container, std::move(version), std::move(note), ReportRequest::automatic);
        co_await sending;
    }

private:
    state::Container& _container;
};

}  // namespace

const state::Provider<std::shared_ptr<ConnectionHaptics>> connectionHapticsProvider(
    QStringLiteral("connectionHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ConnectionHaptics> {
        return std::make_shared<ServiceHaptics>(ref.container().notifier(hapticServiceProvider));
    });

const state::Provider<std::shared_ptr<ConnectionCrashRecorder>> connectionCrashRecorderProvider(
    QStringLiteral("connectionCrashRecorderProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ConnectionCrashRecorder> {
        return std::make_shared<RecorderReports>(ref.container());
    });

const state::NotifierProvider<ZarvoForeignVpnSignal> zarvoForeignVpnSignalProvider(
    QStringLiteral("zarvoForeignVpnSignalProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
