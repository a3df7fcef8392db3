#pragma once

#include "core/state/providers.h"
#include "tavrikcore/tavrik_core_service.h"

#include <memory>

namespace zarvo {

// Where the core listens and where its library lives; tests override it with a port and a
// library of their own.
extern const state::Provider<TavrikCoreService::Options> tavrikCoreServiceOptionsProvider;

// The one core service, made on first read and kept while the container lives.
extern const state::Provider<std::shared_ptr<TavrikCoreService>> tavrikCoreServiceProvider;

}  // namespace zarvo
