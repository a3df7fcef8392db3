#pragma once

#include "core/db/profile_entry.h"
#include "features/profile/model/profile_entity.h"

#include <QString>

#include <algorithm>
#include <expected>
#include <future>
#include <vector>

namespace zarvo {

// A stored row as a profile. Fails for headers that are not a JSON object, an override that does
// not read, and a remote row without a URL.
std::expected<ProfileEntity, QString> toEntity(const db::ProfileEntry& row);
// Every row, or the failure of the first row that cannot be read. Long lists are read in parts,
// each on a thread of its own.
std::expected<std::vector<ProfileEntity>, QString> toEntities(const std::vector<db::ProfileEntry>& rows);

// Rows read as profiles in parts, each part on a thread of its own as soon as it is added (each
// row's headers and override are JSON documents, and thousands of them take longer than reading
// the rows): a long list is read while its later rows are still being fetched.
class RowsMappedInParts {
public:
    using Records = std::expected<std::vector<ProfileEntity::Record>, QString>;

    // How many rows a part of a list of `count` rows, all at hand, holds: at most four parts, of
    // 1,000 rows or more.
    static constexpr std::size_t partSize(std::size_t count) { return std::max<std::size_t>(1000, count / 4 + 1); }
    // How many rows a part holds while the rows are still being read: reading a part takes about
    // half as long as making its profiles, so about two parts are made at a time, and the last
    // one is ready soon after the last row was read.
    static constexpr std::size_t streamedPartSize = 500;

    RowsMappedInParts() = default;
    RowsMappedInParts(const RowsMappedInParts&) = delete;
    RowsMappedInParts& operator=(const RowsMappedInParts&) = delete;
    ~RowsMappedInParts();

    void add(std::vector<db::ProfileEntry> rows);
    // The records of every part added, in the order they were added, or the failure of the first
    // row that cannot be read; waits for the parts still being read.
    Records take();

private:
    std::vector<std::future<Records>> _parts;
};

// The insert row of a new profile.
db::ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile);
// The update row of a stored profile; id, type, active mark and URL are left alone. A remote
// profile without options or figures clears the stored ones.
db::ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile);

}  // namespace zarvo
