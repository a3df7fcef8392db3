#pragma once

#include "core/dialog/dialog_service.h"
#include "core/logger/logger.h"
#include "features/connection/data/connection_repository.h"
#include "features/profile/data/profile_path_resolver.h"

#include <functional>
#include <memory>

namespace zarvo {

class ConfigOptionRepository;
class TavrikCoreService;

class ConnectionRepositoryImpl final : public ConnectionRepository,
                                       public std::enable_shared_from_this<ConnectionRepositoryImpl>,
                                       private log::InfraLogger<ConnectionRepositoryImpl> {
public:
    // A consent the user gives once: whether it was given, and storing that it was.
    struct Consent {
        std::function<bool()> given;
        std::function<void()> give;
    };

    // What the repository is given when it is made (its provider fills it in). The functions are
    // called at the moment of use and may throw; the operation then fails as unexpected.
    struct Deps {
        std::shared_ptr<TavrikCoreService> core;
        std::shared_ptr<const ConfigOptionRepository> options;
        ProfilePathResolver paths;
        std::function<std::shared_ptr<DialogService>()> dialogs;
        Consent warp;
        Consent psiphon;
    };

    explicit ConnectionRepositoryImpl(Deps deps);

    CoreStream<ConnectionStatus> watchConnectionStatus() override;
    QCoro::Task<ConnectionResult> setup() override;
    QCoro::Task<ConnectionResult> connect(ProfileEntity profile, bool disableMemoryLimit) override;
    QCoro::Task<ConnectionResult> reconnect(ProfileEntity profile, bool disableMemoryLimit) override;
    QCoro::Task<ConnectionResult> disconnect() override;
    QCoro::Task<ConnectionResult> applyConfigOption(ProfileEntity profile) override;
    std::optional<SingboxConfigOption> lastAppliedOptions() const override { return _lastAppliedOptions; }

private:
    // Asks for one consent when the document's chain needs it and it was not given yet; false when
    // the user did not agree.
    QCoro::Task<bool> consented(SingboxConfigOption options, ChainMode mode);
    QCoro::Task<ConnectionResult> applySteps(ProfileEntity profile);
    // The option document, then `run` (the core's start or restart); the first failure is the result.
    template <class Run>
    QCoro::Task<ConnectionResult> applyThen(ProfileEntity profile, Run run);
    // Sends the document; the core's refusal is logged and leaves the last applied document as it
    // was, and the connection goes on.
    QCoro::Task<> send(SingboxConfigOption options);

    Deps _deps;
    std::optional<SingboxConfigOption> _lastAppliedOptions;
    bool _initialized = false;
};

}  // namespace zarvo
