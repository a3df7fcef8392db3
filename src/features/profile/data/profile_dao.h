#pragma once

#include "core/db/db.h"
#include "core/logger/logger.h"
#include "features/profile/data/profile_data_source.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace zarvo {

// The profile data source over the app's database.
class ProfileDao final : public ProfileDataSource, public log::InfraLogger<ProfileDao> {
public:
    using Clock = std::function<QDateTime()>;
    // A random decimal digit from 0 to 8, appended to a name that is taken.
    using DigitSource = std::function<int()>;

    explicit ProfileDao(std::shared_ptr<db::Db> db, Clock clock = {}, DigitSource digits = {});

    db::DbResult<std::optional<db::ProfileEntry>> getById(const QString& id) override;
    db::DbResult<std::optional<db::ProfileEntry>> getByName(const QString& name) override;
    db::DbResult<std::optional<db::ProfileEntry>> getByUrl(const QString& url) override;

    state::Subscription watchActiveProfile(Listener<std::optional<db::ProfileEntry>> listener) override;
    state::Subscription watchAll(ProfilesSort sort, SortMode mode, Listener<std::vector<db::ProfileEntry>> listener) override;
    state::Subscription watchAllProfiles(ProfilesSort sort, SortMode mode, Listener<ProfilesOrReason> listener) override;
    state::Subscription watchProfilesCount(Listener<qint64> listener) override;

    db::DbResult<void> insert(const db::ProfileEntriesCompanion& row) override;
    db::DbResult<void> edit(const QString& id, const db::ProfileEntriesCompanion& row) override;
    db::DbResult<void> deleteById(const QString& id, bool wasActive) override;

    // The ordered list of `watchAll`, read once, with usability judged at `now`.
    db::DbResult<std::vector<db::ProfileEntry>> getAll(ProfilesSort sort, SortMode mode, const QDateTime& now);

private:
    db::DbResult<std::optional<db::ProfileEntry>> first(const db::SqlExpression& tail);

    std::shared_ptr<db::Db> _db;
    Clock _clock;
    DigitSource _digits;
};

}  // namespace zarvo
