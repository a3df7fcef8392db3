#include "features/chain/notifier/chain_profile_notifier.h"

#include "core/preferences/config_options.h"
#include "core/state/entry_link.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"

namespace zarvo {

namespace {

const PreferenceProvider<std::optional<QString>>& profileIdOf(ChainType type) {
    return type == ChainType::extraSecurity ? ConfigOptions::extraSecurityProfileId : ConfigOptions::unblockerProfileId;
}

}  // namespace

// Storing an id changes the watched preference, so the holder is built once more and then finds
// the same profile by its id.
QCoro::Task<std::optional<ProfileEntity>> ChainProfileNotifier::build(state::Ref& ref) {
    auto self = shared_from_this();
    const auto& preference = profileIdOf(_type);
    ref.watch(activeProfileProvider);
    const std::optional<QString> storedId = ref.watch(preference);
    const state::EntryLink link(ref);
    auto waitingActive = state::future(ref.container(), activeProfileProvider);
    const std::optional<ProfileEntity> active = co_await waitingActive;
    // A newer build or a release came first: this one's outcome is not used.
    if (!link.alive()) co_return active;
    const auto store = [&] {
        if (active) link.notifier(preference)->update(active->id());
        return active;
    };
    if (!storedId) co_return store();

    auto loading = state::future(this->ref().container(), profileRepositoryProvider);
    const auto repository = co_await loading;
    if (!link.alive()) co_return active;
    auto lookup = repository->getById(*storedId);
    const auto found = co_await lookup;
    if (!found) throw ErrorObject(found.error());
    if (*found) co_return *found;
    if (!link.alive()) co_return active;
    co_return store();  // the stored profile was deleted
}

const state::Family<state::AsyncNotifierProvider<ChainProfileNotifier>, ChainType> chainProfileNotifierProvider(
    [](const ChainType& type) {
        return std::make_unique<state::AsyncNotifierProvider<ChainProfileNotifier>>(
            QStringLiteral("chainProfileNotifierProvider"), state::Lifetime::keepAlive,
            [type] { return std::make_shared<ChainProfileNotifier>(type); });
    });

}  // namespace zarvo
