/*
 * Runs the dialogs that come before a connect and then toggles the connection. The public function
 * collects what the steps need from the container and hands it to a coroutine, which owns it
 * across the waits.
 */
#include "features/home/notifier/connect_press.h"

#include "core/dialog/dialog_service.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/notifier/profile_stream_providers.h"

#include <memory>

namespace zarvo {

namespace {

// The parameters are taken by value because they live on in the coroutine's frame; a reference to
// the container could dangle after the first wait.
QCoro::Task<> connectSteps(bool hasProfile, std::shared_ptr<DialogService> dialogs, std::function<void()> openAddProfile,
                           std::shared_ptr<ConnectionNotifier> connection) {
    if (!hasProfile) {
        auto noProfile = dialogs->showNoActiveProfile();
        co_await noProfile;
        // There is no return after this: the notice follows even without a profile.
        if (openAddProfile) openAddProfile();
    }
    auto notice = dialogs->showExperimentalFeatureNotice();
    const bool goOn = co_await notice;
    if (!goOn) co_return;
    auto toggle = connection->toggleConnection();
    co_await toggle;
}

}  // namespace

QCoro::Task<> connectPress(state::Container& container, std::function<void()> openAddProfile) {
    const auto profile = container.read(activeProfileProvider);
    // A profile that is still loading or failed to load counts as none.
    const bool hasProfile = profile.valueOrNull() && profile.valueOrNull()->has_value();
    return connectSteps(hasProfile, container.read(dialogServiceProvider), std::move(openAddProfile),
                        container.notifier(connectionNotifierProvider));
}

}  // namespace zarvo
