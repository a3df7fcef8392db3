/*
 * Turns a live query into a single awaited result: it subscribes, waits for the first result,
 * closes the subscription and returns that result, be it a value or an error.
 */
#include "features/profile/data/first_profile_values.h"

#include "core/state/one_shot.h"

namespace zarvo {

namespace {

template <class T, class Watch>
QCoro::Task<ProfileResult<T>> firstOf(Watch watch) {
    auto first = std::make_shared<std::optional<ProfileResult<T>>>();
    state::OneShot<> arrived;
    state::Subscription subscription = watch([first, arrived](const ProfileResult<T>& result) {
        // Results that come before the subscription is closed are dropped, so the first one
        // stands.
        if (*first) return;
        *first = result;
        // Set only after the result is stored, since the waiting coroutine reads it on waking.
        arrived.set();
    });
    co_await arrived;
    subscription.close();
    co_return std::move(**first);
}

}  // namespace

QCoro::Task<ProfileResult<std::vector<ProfileEntity>>> firstProfileList(std::shared_ptr<ProfileRepository> repository) {
    return firstOf<std::vector<ProfileEntity>>(
        [repository](ProfileRepository::Listener<std::vector<ProfileEntity>> listener) { return repository->watchAll(std::move(listener)); });
}

QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> firstActiveProfile(std::shared_ptr<ProfileRepository> repository) {
    return firstOf<std::optional<ProfileEntity>>([repository](ProfileRepository::Listener<std::optional<ProfileEntity>> listener) {
        return repository->watchActiveProfile(std::move(listener));
    });
}

}  // namespace zarvo
