/*
 * Builds the object graph of the profile data layer as keep-alive providers. The data source
 * stands on the database, the path resolver on the working directory, the parser on the HTTP
 * client and the core on the core service. profileRepositoryDeps gathers these together with the
 * option repository, and profileRepositoryProvider makes the repository from them and awaits its
 * init(). Settings that may change later are read through an entry link at the moment they are
 * needed, not captured when the parser and the core are built.
 */
#include "features/profile/data/profile_data_providers.h"

#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/config_options.h"
#include "core/state/entry_link.h"
#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_repository_impl.h"
#include "features/settings/data/applied_config_option.h"
#include "features/settings/data/config_option_repository.h"
#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

const state::Provider<std::shared_ptr<ProfileDataSource>> profileDataSourceProvider(
    QStringLiteral("profileDataSourceProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ProfileDataSource> { return std::make_shared<ProfileDao>(ref.watch(dbProvider)); });

const state::Provider<ProfilePathResolver> profilePathResolverProvider(
    QStringLiteral("profilePathResolverProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return ProfilePathResolver(ref.watch(appDirectoriesProvider).requireValue().workingDir); });

ProfileParser::Deps profileParserDeps(state::Ref& ref) {
    // The callback below runs long after this function has returned, so it carries its own copy of
    // the link; capturing `ref` would leave it with a dangling reference.
    const state::EntryLink link(ref);
    return ProfileParser::Deps{
        .client = ref.watch(httpClientProvider),
        .preferXrayCore =
            [link] {
                try {
                    return link.read(ConfigOptions::useXrayCoreWhenPossible);
                } catch (...) {
                    return true;  // the preference's default
                }
            },
    };
}

const state::Provider<std::shared_ptr<ProfileParser>> profileParserProvider(
    QStringLiteral("profileParserProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<ProfileParser>(profileParserDeps(ref)); });

const state::Provider<std::shared_ptr<ProfileCore>> profileCoreProvider(
    QStringLiteral("profileCoreProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<ProfileCore> {
        // The options are looked up whenever the core calls back, so it works with the ones
        // applied at that moment and not with those of its construction.
        const state::EntryLink link(ref);
        return std::make_shared<TavrikProfileCore>(ref.watch(tavrikCoreServiceProvider), [link] {
            return link.read(appliedConfigOptionProvider)->get();
        });
    });

ProfileRepositoryImpl::Deps profileRepositoryDeps(state::Ref& ref) {
    return ProfileRepositoryImpl::Deps{
        .dataSource = ref.watch(profileDataSourceProvider),
        .paths = ref.watch(profilePathResolverProvider),
        .core = ref.watch(profileCoreProvider),
        .options = ref.watch(configOptionRepositoryProvider),
        .parser = ref.watch(profileParserProvider),
    };
}

const state::FutureProvider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider(
    QStringLiteral("profileRepositoryProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<ProfileRepository>> {
        auto repository = std::make_shared<ProfileRepositoryImpl>(profileRepositoryDeps(ref));
        // The repository is handed out after init() has succeeded. Its failure arrives as a value
        // and is thrown here, because the task's result type has room for a repository and nothing
        // else.
        auto init = repository->init();
        auto initialised = co_await init;
        if (!initialised) throw ErrorObject(initialised.error());
        co_return repository;
    });

}  // namespace zarvo
