#pragma once

#include "core/state/providers.h"
#include "tavrikcore/tavrik_core_service.h"

#include <memory>

namespace zarvo {

// Where the core listens and where its library lives; tests override it with a port and a
// library of their own.
extern const state::Provider<TavrikCoreService::Options> tavrikCoreServiceOptionsProvider;

// What the core service is given by its provider: the options and the foreign-VPN guard as they
// are now; the folders, the debug flag and the log level read when they are needed; the restart
// signal of this container. Reads fail, and raising does nothing, once the service's entry is gone.
TavrikCoreService::Deps tavrikCoreServiceDeps(state::Ref& ref);

// The one core service, made on first read and kept while the container lives.
extern const state::Provider<std::shared_ptr<TavrikCoreService>> tavrikCoreServiceProvider;

}  // namespace zarvo
