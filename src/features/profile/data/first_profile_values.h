#pragma once

// The first value of the repository's live queries, for work that needs the profiles once.

#include "features/profile/data/profile_repository.h"

#include <memory>

namespace zarvo {

// The first list `watchAll` gives, waited for when it does not come at once.
QCoro::Task<ProfileResult<std::vector<ProfileEntity>>> firstProfileList(std::shared_ptr<ProfileRepository> repository);
// The first value `watchActiveProfile` gives.
QCoro::Task<ProfileResult<std::optional<ProfileEntity>>> firstActiveProfile(std::shared_ptr<ProfileRepository> repository);

}  // namespace zarvo
