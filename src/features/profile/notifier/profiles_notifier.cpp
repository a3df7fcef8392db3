#include "features/profile/notifier/profiles_notifier.h"

#include "core/localization/translations.h"
#include "core/logger/logger.h"
#include "core/notification/notice_services.h"
#include "core/state/one_shot.h"
#include "core/preferences/config_options.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_action_notifier.h"
#include "features/profile/notifier/profile_action_services.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "utils/error_presenter.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace zarvo {

namespace {

log::Logger logger() { return log::Logger(QStringLiteral("ProfilesNotifier"), log::Category::application); }

state::AsyncError listError(const ProfileFailure& failure) {
    return state::AsyncError::fromException(std::make_exception_ptr(ErrorObject(failure)));
}

// The standard error toast with the short text of `failure`.
QCoro::Task<> showErrorToast(state::Container* container, ProfileFailure failure) {
    auto loading = currentTranslations(*container);
    auto texts = co_await loading;
    auto toasts = container->read(toastServiceProvider);
    if (texts && toasts) toasts->showErrorToast(ErrorPresenter::presentShortError(ErrorObject(failure), textLookup(texts)));
}

QCoro::Task<> showSuccessToast(state::Container* container, QString (*text)(const Translations&)) {
    auto loading = currentTranslations(*container);
    auto texts = co_await loading;
    auto toasts = container->read(toastServiceProvider);
    if (texts && toasts) toasts->showSuccessToast(text(*texts));
}

// A chain profile preference that named the deleted profile now names `active`, or is unset.
void repointChainProfile(state::Container* container, const PreferenceProvider<std::optional<QString>>& preference,
                         const QString& deletedId, const std::optional<ProfileEntity>& active) {
    if (container->read(preference) != std::optional<QString>(deletedId)) return;
    auto notifier = container->notifier(preference);
    if (active)
        notifier->update(active->id());
    else
        notifier->reset();
}

// The active profile as stored now (none when it cannot be read).
QCoro::Task<std::optional<ProfileEntity>> storedActiveProfile(ProfileRepository& repository) {
    const state::OneShot<std::optional<ProfileEntity>> first;
    auto subscription = repository.watchActiveProfile([first](const ProfileResult<std::optional<ProfileEntity>>& active) {
        first.set(active ? *active : std::nullopt);
    });
    std::optional<ProfileEntity> active = co_await first;
    subscription.close();
    co_return active;
}

}  // namespace

const state::StreamProvider<std::vector<ProfileEntity>> profilesNotifierProvider(
    QStringLiteral("profilesNotifierProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref, state::StreamSink<std::vector<ProfileEntity>> sink) {
        const ProfilesSortState sort = ref.watch(profilesSortNotifierProvider);
        const auto repository = ref.watch(profileRepositoryProvider).requireValue();
        auto subscription = std::make_shared<state::Subscription>(repository->watchAll(
            [sink](const ProfileResult<std::vector<ProfileEntity>>& profiles) {
                if (profiles)
                    sink.add(*profiles);
                else
                    sink.addError(listError(profiles.error()));
            },
            sort.by, sort.mode));
        ref.onDispose([subscription] { subscription->close(); });
    });

QCoro::Task<ProfileResult<void>> ProfilesNotifier::selectActiveProfile(state::Container* container, QString id) {
    logger().debug(QStringLiteral("changing active profile to: [") + id + QStringLiteral("]"));
    auto haptics = container->read(profileHapticsProvider);
    auto tap = haptics->lightImpact();
    co_await tap;
    auto loading = state::future(*container, profileRepositoryProvider);
    auto repository = co_await loading;
    auto activating = repository->setAsActive(id);
    auto result = co_await activating;
    if (!result)
        logger().warning(QStringLiteral("failed to set [") + id + QStringLiteral("] as active profile"),
                         result.error().toString());
    co_return result;
}

QCoro::Task<ProfileResult<void>> ProfilesNotifier::deleteProfile(state::Container* container, ProfileEntity profile) {
    logger().debug(QStringLiteral("deleting profile: ") + profile.name());
    const bool active = profile.active();
    if (active) {
        auto reconnector = container->read(profileReconnectorProvider);
        auto aborting = reconnector->abortConnection();
        co_await aborting;
    }
    auto loading = state::future(*container, profileRepositoryProvider);
    auto repository = co_await loading;
    auto deleting = repository->deleteById(profile.id(), active);
    auto result = co_await deleting;
    if (!result) {
        logger().warning(QStringLiteral("failed to delete profile"), result.error());
        auto toast = showErrorToast(container, result.error());
        co_await toast;
        co_return result;
    }
    logger().info(QStringLiteral("successfully deleted profile, was active? [") +
                  (active ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("]"));
    auto toast = showSuccessToast(container, [](const Translations& t) { return t.pages().profiles().msg().delete_().success(); });
    co_await toast;
    // Asked of the database: the held active profile is reported one turn after the deletion and
    // may still be the deleted one.
    auto activeLoading = storedActiveProfile(*repository);
    const std::optional<ProfileEntity> now = co_await activeLoading;
    repointChainProfile(container, ConfigOptions::extraSecurityProfileId, profile.id(), now);
    repointChainProfile(container, ConfigOptions::unblockerProfileId, profile.id(), now);
    co_return result;
}

QCoro::Task<ProfileResult<void>> ProfilesNotifier::exportConfigToClipboard(state::Container* container, ProfileEntity profile) {
    auto loading = state::future(*container, profileRepositoryProvider);
    auto repository = co_await loading;
    auto generating = repository->generateConfig(profile.id());
    auto config = co_await generating;
    if (!config) {
        logger().warning(QStringLiteral("error generating config"), config.error());
        auto toast = showErrorToast(container, config.error());
        co_await toast;
        co_return std::unexpected(config.error());
    }
    QGuiApplication::clipboard()->setText(*config);
    auto toast = showSuccessToast(container, [](const Translations& t) { return t.common().msg().export_().clipboard().success(); });
    co_await toast;
    co_return ProfileResult<void>{};
}

}  // namespace zarvo
