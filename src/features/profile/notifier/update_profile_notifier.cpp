#include "features/profile/notifier/update_profile_notifier.h"

#include "core/localization/translations.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/profile_action_services.h"

namespace zarvo {

void UpdateProfileNotifier::onBuild(state::Ref& ref) { ref.disposeDelay(std::chrono::seconds(60)); }

QCoro::Task<> UpdateProfileNotifier::updateProfile(RemoteProfileEntity profile) {
    auto self = std::static_pointer_cast<UpdateProfileNotifier>(shared_from_this());
    Body body = [self, profile] { return self->updateBody(profile); };
    auto run = runGuarded(std::move(body));
    co_await run;
}

QCoro::Task<ProfileResult<void>> UpdateProfileNotifier::updateBody(RemoteProfileEntity profile) {
    // The container may go while this waits: it is read only while the holder is still in it.
    const auto released = [] {
        return std::unexpected(ProfileFailure::unexpected(ErrorObject(QStringLiteral("the update was released"))));
    };
    auto haptics = ref().container().read(profileHapticsProvider);
    auto tap = haptics->lightImpact();
    co_await tap;
    if (!mounted()) co_return released();
    auto loading = state::future(ref().container(), profileRepositoryProvider);
    auto repository = co_await loading;
    if (!mounted()) co_return released();
    auto updating = repository->upsertRemote(profile.url);
    auto result = co_await updating;
    if (!result) {
        logger().warning(QStringLiteral("failed to update profile"), result.error());
        co_return result;
    }
    logger().info(QStringLiteral("successfully updated profile"));
    if (!mounted()) co_return result;
    auto activeLoading = state::future(ref().container(), activeProfileProvider);
    const auto active = co_await activeLoading;
    if (!mounted()) co_return result;
    if (active && active->id() == profile.id) {
        auto reconnector = ref().container().read(profileReconnectorProvider);
        auto reconnecting = reconnector->reconnect(ProfileEntity(std::move(profile)));
        co_await reconnecting;
    }
    co_return result;
}

QString UpdateProfileNotifier::successText(const Translations& texts) const {
    return texts.pages().profiles().msg().update().success();
}

std::optional<QString> UpdateProfileNotifier::failureTitle(const ProfileFailure&, const Translations& texts) const {
    return texts.pages().profiles().msg().update().failure();
}

const state::Family<state::NotifierProvider<UpdateProfileNotifier>, QString> updateProfileNotifierProvider(
    [](const QString& id) {
        return std::make_unique<state::NotifierProvider<UpdateProfileNotifier>>(
            QStringLiteral("updateProfileNotifierProvider"), state::Lifetime::autoDispose,
            [id] { return std::make_shared<UpdateProfileNotifier>(id); });
    });

}  // namespace zarvo
