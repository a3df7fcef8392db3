#pragma once

#include "core/db/db_error.h"
#include "core/db/profile_entry.h"
#include "core/state/container.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profiles_sort.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

// The one way to the stored profile rows. It keeps three rules of the stored data: at most one row
// is active, a new row gets a name no other row has, and deleting the active row hands the active
// mark on. Statements run at once on the calling thread; failures come back as values.
//
// The watch operations deliver a result at once and again after every write to the profile table
// (on the event loop), until the returned subscription is closed.
class ProfileDataSource {
public:
    template <class T>
    using Listener = std::function<void(const db::DbResult<T>&)>;

    virtual ~ProfileDataSource() = default;

    virtual db::DbResult<std::optional<db::ProfileEntry>> getById(const QString& id) = 0;
    // The row whose name is exactly `name`.
    virtual db::DbResult<std::optional<db::ProfileEntry>> getByName(const QString& name) = 0;
    // The earliest stored row whose URL is exactly `url`.
    virtual db::DbResult<std::optional<db::ProfileEntry>> getByUrl(const QString& url) = 0;

    // The active row or none; a result equal to the last one is not delivered again.
    virtual state::Subscription watchActiveProfile(Listener<std::optional<db::ProfileEntry>> listener) = 0;
    // Every row: the active one first, then the usable ones (within their allowance and time),
    // then the others, each group ordered by `sort` in direction `mode`. Delivered on a later turn
    // of the event loop (the query runs away from it), and again after every change.
    virtual state::Subscription watchAll(ProfilesSort sort, SortMode mode,
                                         Listener<std::vector<db::ProfileEntry>> listener) = 0;
    // The list of `watchAll` as profiles, read and mapped away from the event loop; a row that
    // cannot be mapped fails the whole list with its reason.
    using ProfilesOrReason = std::expected<std::vector<ProfileEntity>, QString>;
    virtual state::Subscription watchAllProfiles(ProfilesSort sort, SortMode mode, Listener<ProfilesOrReason> listener) = 0;
    // The number of rows; a count equal to the last one is not delivered again.
    virtual state::Subscription watchProfilesCount(Listener<qint64> listener) = 0;

    // Stores a new row (insert form). An active row becomes the only active one; a name that is
    // taken gets random digits appended until it is free.
    virtual db::DbResult<void> insert(const db::ProfileEntriesCompanion& row) = 0;
    // Writes the present columns of `row` to the row with this id; `active` true clears every
    // other active mark. A missing id is logged and writes nothing.
    virtual db::DbResult<void> edit(const QString& id, const db::ProfileEntriesCompanion& row) = 0;
    // Deletes the row; when the caller says it was active, the earliest stored remaining row
    // becomes active.
    virtual db::DbResult<void> deleteById(const QString& id, bool wasActive) = 0;
};

}  // namespace zarvo
