#pragma once

#include "core/db/db_error.h"
#include "core/db/profile_entry.h"
#include "features/profile/data/profile_path_resolver.h"

#include <QByteArray>
#include <QString>

#include <expected>

namespace zarvo {

class ProfileDataSource;

// The files of the profiles: the profile folder, each profile's file and its temporary file.
// A profile file is replaced whole (written beside it, synced, then renamed over it), so a crash
// never leaves half a file; the temporary file is scratch content that lives only during an add or
// an update. Removing a file that is already gone succeeds. A name that is not a plain file name
// (a path separator, "..") is refused, so a stored id can never reach outside the folder.
class ProfileFiles {
public:
    using Result = std::expected<void, QString>;

    explicit ProfileFiles(ProfilePathResolver paths) : _paths(std::move(paths)) {}

    const ProfilePathResolver& paths() const { return _paths; }

    // Creates the profile folder and any missing parent folders.
    Result ensureDirectory() const;
    Result writeTemp(const QString& id, const QByteArray& content) const;
    Result writeProfile(const QString& id, const QByteArray& content) const;
    // The profile file read whole as UTF-8 text.
    std::expected<QString, QString> readProfile(const QString& id) const;
    Result removeTemp(const QString& id) const;
    Result removeProfile(const QString& id) const;
    // Removes what an add or update cut short (the app was killed) left in the folder: temporary
    // files ("<id>.tmp.json") and partly written ones ("<id>.json.part"). Profile files stay. The
    // first file that could not be removed is the failure; the others are still tried.
    Result removeLeftovers() const;

private:
    ProfilePathResolver _paths;
};

// Stores the row of a new profile whose file has already been written. When the row cannot be
// stored, the profile file is removed again, so that no file without a row stays behind; the
// database's error is the result.
db::DbResult<void> insertProfileRow(ProfileDataSource& dataSource, const ProfileFiles& files,
                                    const db::ProfileEntriesCompanion& row);

}  // namespace zarvo
