#include "features/connection/notifier/connection_services.h"

#include "features/tolvane/crash/zarvo_crash.h"

namespace zarvo {

namespace {

class NoHaptics final : public ConnectionHaptics {
public:
    void lightImpact() override {}
    void mediumImpact() override {}
    void heavyImpact() override {}
};

// The session mark goes to the crash recorder's file; this build sends no reports yet.
class SessionMarkOnly final : public ConnectionCrashRecorder {
public:
    void mark(const QString& state) override { ZarvoCrash::mark(state); }
    QCoro::Task<> send(QString, QString) override { co_return; }
};

}  // namespace

const state::Provider<std::shared_ptr<ConnectionHaptics>> connectionHapticsProvider(
    QStringLiteral("connectionHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ConnectionHaptics> { return std::make_shared<NoHaptics>(); });

const state::Provider<std::shared_ptr<ConnectionCrashRecorder>> connectionCrashRecorderProvider(
    QStringLiteral("connectionCrashRecorderProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ConnectionCrashRecorder> { return std::make_shared<SessionMarkOnly>(); });

const state::NotifierProvider<ZarvoForeignVpnSignal> zarvoForeignVpnSignalProvider(
    QStringLiteral("zarvoForeignVpnSignalProvider"), state::Lifetime::keepAlive);

}  // namespace zarvo
