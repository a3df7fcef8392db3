#pragma once

#include "core/preferences/preferences_store.h"
#include "core/state/providers.h"

#include <memory>

namespace zarvo {

// The path of the preferences file; tests override it with a file of their own.
extern const state::Provider<QString> preferencesFilePathProvider;

// The preferences store, opened once per run (kept alive). The start-up's "preferences" step
// awaits it; every preference reads it as already loaded.
extern const state::FutureProvider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider;

}  // namespace zarvo
