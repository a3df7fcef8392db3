#pragma once

#include "core/db/profile_entry.h"
#include "features/profile/model/profile_entity.h"

#include <QString>

#include <expected>
#include <vector>

namespace zarvo {

// A stored row as a profile. Fails for headers that are not a JSON object, an override that does
// not read, and a remote row without a URL.
std::expected<ProfileEntity, QString> toEntity(const db::ProfileEntry& row);
// Every row, or the failure of the first row that cannot be read.
std::expected<std::vector<ProfileEntity>, QString> toEntities(const std::vector<db::ProfileEntry>& rows);

// The insert row of a new profile.
db::ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile);
// The update row of a stored profile; id, type, active mark and URL are left alone. A remote
// profile without options or figures clears the stored ones.
db::ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile);

}  // namespace zarvo
