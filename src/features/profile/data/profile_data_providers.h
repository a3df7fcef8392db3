#pragma once

#include "core/state/providers.h"
#include "features/profile/data/profile_core.h"
#include "features/profile/data/profile_data_source.h"
#include "features/profile/data/profile_parser.h"
#include "features/profile/data/profile_path_resolver.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/data/profile_repository_impl.h"

#include <memory>

namespace zarvo {

// The profile data source over the app's database (kept alive).
extern const state::Provider<std::shared_ptr<ProfileDataSource>> profileDataSourceProvider;
// The profile files inside the working directory; the application directories must be loaded.
extern const state::Provider<ProfilePathResolver> profilePathResolverProvider;
// What the parser is given: the app's HTTP client, and the "use-xray-core-when-possible"
// preference read at each download (its default once the parser's entry is gone).
ProfileParser::Deps profileParserDeps(state::Ref& ref);
// The parser over the app's HTTP client.
extern const state::Provider<std::shared_ptr<ProfileParser>> profileParserProvider;
// The core service in the role the profile repository needs of it.
extern const state::Provider<std::shared_ptr<ProfileCore>> profileCoreProvider;
// What the repository is given: the data source, the files, the core, the option repository and
// the parser of this container.
ProfileRepositoryImpl::Deps profileRepositoryDeps(state::Ref& ref);
// The repository, once its folder exists; the entry ends in error with the ProfileFailure when the
// folder cannot be made.
extern const state::FutureProvider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;

}  // namespace zarvo
