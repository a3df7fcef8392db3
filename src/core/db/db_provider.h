#pragma once

#include "core/db/db.h"
#include "core/state/providers.h"

#include <memory>

namespace zarvo {

// The app's one database, "db.sqlite" in the library folder; built on first read and kept for the
// whole run. Tests override `platformFoldersProvider` (or this entry) to use their own folder.
extern const state::Provider<std::shared_ptr<db::Db>> dbProvider;

}  // namespace zarvo
