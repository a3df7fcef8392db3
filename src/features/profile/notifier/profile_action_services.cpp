#include "features/profile/notifier/profile_action_services.h"

namespace zarvo {

namespace {

class NoHaptics final : public ProfileHaptics {
public:
    QCoro::Task<> lightImpact() override { co_return; }
};

}  // namespace

const state::Provider<std::shared_ptr<ProfileHaptics>> profileHapticsProvider(
    QStringLiteral("profileHapticsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) -> std::shared_ptr<ProfileHaptics> { return std::make_shared<NoHaptics>(); });

}  // namespace zarvo
