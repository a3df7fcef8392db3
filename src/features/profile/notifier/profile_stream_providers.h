#pragma once

#include "core/state/providers.h"
#include "features/profile/model/profile_entity.h"

#include <optional>

namespace zarvo {

// The active profile, or none; follows the stored profiles (kept alive). A row that cannot be
// read, or a failing read, is an error of the stream.
extern const state::StreamProvider<std::optional<ProfileEntity>> activeProfileProvider;

// Whether at least one profile is stored; a repeated answer is not published again (kept alive).
extern const state::StreamProvider<bool> hasAnyProfileProvider;

}  // namespace zarvo
