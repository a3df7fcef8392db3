/*
 * Runs the real connection notifier and repository in a provider container whose outer edges are
 * replaced by recorders. ConnectionStackTest owns the recorders and hands them to the container
 * through extraOverrides(), so a test scripts answers or failures on the fixture, acts through the
 * notifier, and reads back what was recorded. Because state changes arrive asynchronously, tests
 * use waitForConnection() and waitForFailure() instead of reading the state straight after an
 * action. Derived fixtures add their own replacements through moreOverrides().
 */
#pragma once

// The profile stack of one test (its folders, database, stand-in core on its own port) with the
// connection on top, and recording forms of what the connection asks of other areas.

#include "core/app_info/app_info.h"
#include "core/dialog/dialog_service.h"
#include "core/preferences/preferences.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/connection/notifier/connection_services.h"
#include "features/connection/notifier/profile_connection.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/profile_test_env.h"
#include "support/log_capture.h"

#include <deque>

namespace zarvo {
// GoogleTest finds PrintTo by argument-dependent lookup, so these must stay in the namespace of
// the printed types; otherwise a failed comparison would not show the readable text.
inline void PrintTo(const ConnectionStatus& status, std::ostream* os) { *os << status.toString().toStdString(); }
inline void PrintTo(const ConnectionFailure& failure, std::ostream* os) { *os << failure.toString().toStdString(); }
}  // namespace zarvo

namespace zarvo::test {

// Records what is asked and answers the consents from a script (false once it runs out). With
// `holdAlerts`, an alert stays open until `closeAlerts`.
class ScriptedDialogs final : public DialogService {
public:
    // Names of the dialogs in the order they were asked for, which lets a test check the sequence
    // as one list.
    QStringList calls;
    QList<ErrorPair> alerts;
    // Shared by the different consent dialogs and used up from the front, so the script follows
    // the order of asking and not the kind of dialog.
    std::deque<bool> answers;
    bool holdAlerts = false;

    // Releases the alerts held so far. Unless holdAlerts is cleared, an alert shown afterwards is
    // held again.
    void closeAlerts() {
        for (const auto& open : _open) open.set();
        _open.clear();
    }

    // The call and its pair are recorded before the wait, so a test can see an alert while it is
    // still open. The copy stored in _open is the one closeAlerts() sets, which works because
    // copies of the one-shot share their signal.
    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override {
        calls << QStringLiteral("alert");
        alerts << pair;
        if (!holdAlerts) co_return;
        const state::OneShot<> closed;
        _open.push_back(closed);
        co_await closed;
    }
    QCoro::Task<bool> showConfirmation(QString, QString, std::optional<QString>) override { co_return answer(QStringLiteral("confirmation")); }
    // Leaves no entry in calls, so a test cannot tell from the list that this dialog was shown.
    QCoro::Task<> showOk(QString, QString) override { co_return; }
    QCoro::Task<> showNoActiveProfile() override {
        calls << QStringLiteral("noActiveProfile");
        co_return;
    }
    QCoro::Task<bool> showExperimentalFeatureNotice() override { co_return answer(QStringLiteral("experimental")); }
    QCoro::Task<bool> showWarpLicense() override { co_return answer(QStringLiteral("warp")); }
    QCoro::Task<bool> showPsiphonLicense() override { co_return answer(QStringLiteral("psiphon")); }
    QCoro::Task<bool> showFreeProfileConsent(QString, QString) override { co_return answer(QStringLiteral("free")); }

private:
    // The call is recorded even when the script is empty. With answers {true, false}, three
    // consents in a row get true, false and then false again, and calls holds three names.
    bool answer(const QString& call) {
        calls << call;
        if (answers.empty()) return false;
        const bool value = answers.front();
        answers.pop_front();
        return value;
    }
    std::vector<state::OneShot<>> _open;
};

// Keeps the state marks apart from the sent reports; a report is stored as one text, for example
// "1.2.3: note".
class RecordingCrashRecorder final : public ConnectionCrashRecorder {
public:
    void mark(const QString& state) override { marks << state; }
    QCoro::Task<> send(QString version, QString note) override {
        reports << version + QStringLiteral(": ") + note;
        co_return;
    }
    QStringList marks;
    QStringList reports;
};

class RecordingHaptics final : public ConnectionHaptics {
public:
    void lightImpact() override { taps << QStringLiteral("light"); }
    void mediumImpact() override { taps << QStringLiteral("medium"); }
    void heavyImpact() override { taps << QStringLiteral("heavy"); }
    QStringList taps;
};

// The recorders are shared pointers held by both the fixture and the overrides, so a test sees the
// same objects the connection code writes to.
class ConnectionStackTest : public ProfileStackTest {
protected:
    std::vector<state::Override> extraOverrides() override {
        // The casts hand over pointers to the interface, so the providers hold the interface type
        // and not the recorder's.
        std::vector<state::Override> overrides{
            dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs)),
            connectionCrashRecorderProvider.overrideWithValue(std::static_pointer_cast<ConnectionCrashRecorder>(crash)),
            connectionHapticsProvider.overrideWithValue(std::static_pointer_cast<ConnectionHaptics>(haptics)),
            appInfoProvider.overrideWithValue(appInfo()),
            // The profiles reach the real connection, as the start-up binds it.
            profileReconnectorOverride(),
            // The core's set-up fails while `failingSetUps` counts down.
            tavrikCoreServiceProvider.overrideWith([this](state::Ref& ref) {
                auto deps = tavrikCoreServiceDeps(ref);
                // The original function is copied into the capture before the member is replaced,
                // so real() reaches the original and does not call this lambda again. With
                // failingSetUps = 2, the first two calls throw and the third returns the real
                // folders. The capture of this requires the fixture to outlive the service.
                deps.directories = [this, real = deps.directories] {
                    if (failingSetUps > 0) {
                        --failingSetUps;
                        throw std::runtime_error("the folders are gone");
                    }
                    return real();
                };
                return TavrikCoreService::create(std::move(deps));
            }),
        };
        for (auto& o : moreOverrides()) overrides.push_back(std::move(o));
        return overrides;
    }
    virtual std::vector<state::Override> moreOverrides() { return {}; }
    bool recordReconnects() const override { return false; }
    static AppInfoEntity appInfo() {
        AppInfoEntity info;
        info.name = QStringLiteral("Zarvo");
        info.version = QStringLiteral("1.2.3");
        return info;
    }

    nlohmann::json core(const nlohmann::json& command) { return coreControl(coreOptions.coreInterface.port, command); }
    std::shared_ptr<ConnectionRepository> connectionRepository() { return container->read(connectionRepositoryProvider); }
    std::shared_ptr<ConnectionNotifier> connection() { return container->notifier(connectionNotifierProvider); }
    state::AsyncValue<ConnectionStatus> connectionState() { return container->read(connectionNotifierProvider); }
    // A loading or failed state does not count, and the check for data protects the dereference.
    // The comparison includes the failure, so waiting for disconnected() is not satisfied by a
    // disconnect that carries one.
    bool waitForConnection(const ConnectionStatus& status) {
        return waitUntil([&] {
            const auto current = connectionState();
            return current.isData() && *current.valueOrNull() == status;
        });
    }
    bool waitForFailure() {
        return waitUntil([&] { return connectionState().hasError(); });
    }
    // A local profile the core can start; the first one added is the active one.
    ProfileEntity addProfile(const QString& name) {
        // The new profile is found by comparing ids before and after, because the result of
        // addLocal is checked here only for success. Problems are thrown, since GoogleTest's
        // ASSERT macros cannot be used in a function that returns a value.
        QStringList before;
        for (const auto& p : profiles()) before << p.id();
        // Both %1 markers take the name: "Alpha" gives the host Alpha.example.net and the fragment
        // Alpha.
        const QString link = QStringLiteral("trojan://secret@%1.example.net:443#%1").arg(name);
        if (!run(repository()->addLocal(link)).has_value()) throw std::runtime_error("the profile was not added");
        for (const auto& p : profiles())
            if (!before.contains(p.id())) return p;
        throw std::runtime_error("the added profile is missing");
    }
    std::optional<ProfileEntity> activeProfile() { return run(state::future(*container, activeProfileProvider)); }
    bool startedByUser() { return container->read(Preferences::startedByUser); }

    // Read at each set-up of the core, so a test can raise it after the container exists and make
    // the next set-up fail.
    int failingSetUps = 0;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<RecordingCrashRecorder> crash = std::make_shared<RecordingCrashRecorder>();
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
    LogCapture logs;
};

}  // namespace zarvo::test
