#pragma once

#include "core/state/providers.h"
#include "features/connection/data/connection_repository_impl.h"

#include <memory>

namespace zarvo {

// What the repository is given by its provider: the core service, the option repository and the
// profile paths of this moment, the dialog service and the two consent preferences read at each
// use (reads fail once the repository's entry is gone).
ConnectionRepositoryImpl::Deps connectionRepositoryDeps(state::Ref& ref);

// The one repository (kept alive); it needs the application directories. A change of what it
// watches replaces it with a new one that sets the core up again and has applied nothing yet.
extern const state::Provider<std::shared_ptr<ConnectionRepository>> connectionRepositoryProvider;

}  // namespace zarvo
