#include "features/profile/notifier/profile_action_services.h"

namespace zarvo {

namespace {

class NoConnection final : public ProfileReconnector {
public:
    QCoro::Task<> reconnect(std::optional<ProfileEntity>) override { co_return; }
    QCoro::Task<> abortConnection() override { co_return; }
};

class NoHaptics final : public ProfileHaptics {
public:
    QCoro::Task<> lightImpact() override { co_return; }
};

}  // namespace

const state::Provider<std::shared_ptr<ProfileReconnector>> profileReconnectorProvider(
    QStringLiteral("profileReconnectorProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ProfileReconnector> { return std::make_shared<NoConnection>(); });

const state::Provider<std::shared_ptr<ProfileHaptics>> profileHapticsProvider(
    QStringLiteral("profileHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ProfileHaptics> { return std::make_shared<NoHaptics>(); });

}  // namespace zarvo
