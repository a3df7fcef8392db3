/*
 * Assembles the connection repository from the other providers and hands the profile checks a way
 * to ask what it applied last. Dependencies taken with watch() are fixed for one repository and
 * replace it when they change; those wrapped in functions go through the entry link and are looked
 * up at each call.
 */
#include "features/connection/data/connection_data_providers.h"

#include "core/directories/app_directories.h"
#include "core/preferences/preferences.h"
#include "core/state/entry_link.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/settings/data/applied_config_option.h"
#include "features/settings/data/config_option_repository.h"
#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

namespace {

// The preference is captured by reference, so it has to outlive the repository that holds these
// functions.
ConnectionRepositoryImpl::Consent consent(const state::EntryLink& link, const PreferenceProvider<bool>& preference) {
    return {
        .given = [link, &preference] { return link.read(preference); },
        .give = [link, &preference] { link.notifier(preference)->update(true); },
    };
}

}  // namespace

ConnectionRepositoryImpl::Deps connectionRepositoryDeps(state::Ref& ref) {
    const state::EntryLink link(ref);
    return ConnectionRepositoryImpl::Deps{
        .core = ref.watch(tavrikCoreServiceProvider),
        .options = ref.watch(configOptionRepositoryProvider),
        .paths = ref.watch(profilePathResolverProvider),
        .dialogs = [link] { return link.read(dialogServiceProvider); },
        .warp = consent(link, Preferences::warpConsentGiven),
        .psiphon = consent(link, Preferences::psiphonConsentGiven),
    };
}

const state::Provider<std::shared_ptr<ConnectionRepository>> connectionRepositoryProvider(
    QStringLiteral("connectionRepositoryProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ConnectionRepository> {
        // Called for its demand alone: the directories have to be there before the repository is
        // made, and the value is not used here.
        ref.watch(appDirectoriesProvider).requireValue();
        // Has to be owned by a shared pointer from the start, since the repository's operations
        // call shared_from_this().
        auto repository = std::make_shared<ConnectionRepositoryImpl>(connectionRepositoryDeps(ref));
        // The profile checks read what this repository applied last (while it lives).
        ref.read(appliedConfigOptionProvider)->setSource([weak = std::weak_ptr<ConnectionRepositoryImpl>(repository)] {
            const auto current = weak.lock();
            return current ? current->lastAppliedOptions() : std::nullopt;
        });
        return repository;
    });

}  // namespace zarvo
