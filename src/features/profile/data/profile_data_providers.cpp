#include "features/profile/data/profile_data_providers.h"

#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/config_options.h"
#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_repository_impl.h"
#include "features/settings/data/config_option_repository.h"
#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

const state::Provider<std::shared_ptr<ProfileDataSource>> profileDataSourceProvider(
    QStringLiteral("profileDataSourceProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<ProfileDataSource> { return std::make_shared<ProfileDao>(ref.watch(dbProvider)); });

const state::Provider<ProfilePathResolver> profilePathResolverProvider(
    QStringLiteral("profilePathResolverProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return ProfilePathResolver(ref.watch(appDirectoriesProvider).requireValue().workingDir); });

const state::Provider<std::shared_ptr<ProfileParser>> profileParserProvider(
    QStringLiteral("profileParserProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        state::Container* container = &ref.container();
        auto preferXrayCore = [container] {
            try {
                return container->read(ConfigOptions::useXrayCoreWhenPossible);
            } catch (...) {
                return true;  // the preference's default
            }
        };
        return std::make_shared<ProfileParser>(ref.watch(httpClientProvider), preferXrayCore);
    });

const state::Provider<std::shared_ptr<ProfileCore>> profileCoreProvider(
    QStringLiteral("profileCoreProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<ProfileCore> {
        return std::make_shared<TavrikProfileCore>(ref.watch(tavrikCoreServiceProvider));
    });

const state::FutureProvider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider(
    QStringLiteral("profileRepositoryProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<ProfileRepository>> {
        auto repository = std::make_shared<ProfileRepositoryImpl>(
            ref.watch(profileDataSourceProvider), ref.watch(profilePathResolverProvider), ref.watch(profileCoreProvider),
            ref.watch(configOptionRepositoryProvider), ref.watch(profileParserProvider));
        auto init = repository->init();
        auto initialised = co_await init;
        if (!initialised) throw ErrorObject(initialised.error());
        co_return repository;
    });

}  // namespace zarvo
