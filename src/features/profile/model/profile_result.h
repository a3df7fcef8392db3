#pragma once

#include "features/profile/model/profile_failure.h"

#include <expected>

namespace zarvo {

// The outcome of a profile operation: the value, or the failure of the profile area.
template <class T>
using ProfileResult = std::expected<T, ProfileFailure>;

}  // namespace zarvo
