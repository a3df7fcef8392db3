#include "features/profile/data/profile_dao.h"

#include <QRandomGenerator>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zarvo {

namespace {

using db::DbResult;
using db::ProfileEntriesCompanion;
using db::ProfileEntriesTable;
using db::SqlExpression;

const QString kTable = QString::fromLatin1(ProfileEntriesTable::tableName);

// Usable: the used share (integer arithmetic, NULL without figures or with a total of 0) is
// below one, and the expiry is missing or after the time bound to the two parameters.
const char* const kUsable =
    "(((\"download\" + \"upload\") / \"total\") IS NULL OR ((\"download\" + \"upload\") / \"total\") < 1) AND "
    "((julianday(\"expire\") <= julianday(?)) IS NULL OR NOT (julianday(\"expire\") <= julianday(?)))";

SqlExpression orderedAll(ProfilesSort sort, SortMode mode, const QDateTime& now) {
    const QString now_ = db::encodeDateTime(now.toUTC()).value_or(QString());
    const QString direction = mode == SortMode::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // Date-times are compared as instants, so that texts written with different UTC offsets
    // order correctly.
    const QString key = sort == ProfilesSort::lastUpdate
                            ? QStringLiteral("julianday(\"last_update\") %1, \"last_update\" %1").arg(direction)
                            : QStringLiteral("\"name\" %1").arg(direction);
    return {QStringLiteral("ORDER BY \"active\" DESC, (%1) DESC, %2, rowid ASC").arg(QLatin1String(kUsable), key),
            {now_, now_}};
}

ProfileEntriesCompanion activeOnly(bool active) {
    ProfileEntriesCompanion c;
    c.active = active;
    return c;
}

// Clears every active mark (rows already inactive are left untouched).
void deactivateAll(SQLite::Database& c) {
    db::orAbort(ProfileEntriesTable::update(c, activeOnly(false), {QStringLiteral("\"active\" != 0"), {}}));
}

}  // namespace

ProfileDao::ProfileDao(std::shared_ptr<db::Db> database, Clock clock, DigitSource digits)
    : _db(std::move(database)), _clock(std::move(clock)), _digits(std::move(digits)) {
    if (!_clock) _clock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!_digits) _digits = [] { return int(QRandomGenerator::global()->bounded(9)); };
}

DbResult<std::optional<db::ProfileEntry>> ProfileDao::first(const SqlExpression& tail) {
    return _db->read([&](SQLite::Database& c) -> DbResult<std::optional<db::ProfileEntry>> {
        auto rows = ProfileEntriesTable::select(c, tail);
        if (!rows) return std::unexpected(rows.error());
        if (rows->empty()) return std::nullopt;
        return std::move(rows->front());
    });
}

DbResult<std::optional<db::ProfileEntry>> ProfileDao::getById(const QString& id) {
    return first({QStringLiteral("WHERE \"id\" = ? LIMIT 1"), {id}});
}

DbResult<std::optional<db::ProfileEntry>> ProfileDao::getByName(const QString& name) {
    return first({QStringLiteral("WHERE \"name\" = ? LIMIT 1"), {name}});
}

DbResult<std::optional<db::ProfileEntry>> ProfileDao::getByUrl(const QString& url) {
    return first({QStringLiteral("WHERE \"url\" = ? ORDER BY rowid ASC LIMIT 1"), {url}});
}

DbResult<std::vector<db::ProfileEntry>> ProfileDao::getAll(ProfilesSort sort, SortMode mode, const QDateTime& now) {
    const SqlExpression tail = orderedAll(sort, mode, now);
    return _db->read([&](SQLite::Database& c) { return ProfileEntriesTable::select(c, tail); });
}

state::Subscription ProfileDao::watchActiveProfile(Listener<std::optional<db::ProfileEntry>> listener) {
    db::Db* database = _db.get();
    return _db->watch<std::optional<db::ProfileEntry>>(
        {kTable},
        [database] {
            return database->read([](SQLite::Database& c) -> DbResult<std::optional<db::ProfileEntry>> {
                auto rows = ProfileEntriesTable::select(c, {QStringLiteral("WHERE \"active\" != 0 ORDER BY rowid ASC LIMIT 1"), {}});
                if (!rows) return std::unexpected(rows.error());
                if (rows->empty()) return std::nullopt;
                return std::move(rows->front());
            });
        },
        std::move(listener), true);
}

state::Subscription ProfileDao::watchAll(ProfilesSort sort, SortMode mode, Listener<std::vector<db::ProfileEntry>> listener) {
    db::Db* database = _db.get();
    // The time is taken once: every run of the live query judges expiry against it.
    const SqlExpression tail = orderedAll(sort, mode, _clock());
    return _db->watch<std::vector<db::ProfileEntry>>(
        {kTable},
        [database, tail] { return database->read([&](SQLite::Database& c) { return ProfileEntriesTable::select(c, tail); }); },
        std::move(listener), false);
}

state::Subscription ProfileDao::watchProfilesCount(Listener<qint64> listener) {
    db::Db* database = _db.get();
    return _db->watch<qint64>(
        {kTable},
        [database] {
            return database->read([](SQLite::Database& c) -> DbResult<qint64> {
                return c.execAndGet("SELECT COUNT(\"id\") FROM \"profile_entries\";").getInt64();
            });
        },
        std::move(listener), true);
}

DbResult<void> ProfileDao::insert(const ProfileEntriesCompanion& row) {
    if (auto valid = ProfileEntriesTable::validate(row, true); !valid) return valid;
    return _db->write({kTable}, [&](SQLite::Database& c) -> DbResult<void> {
        if (row.active.present() && row.active.value()) deactivateAll(c);
        QString candidate = row.name.value();
        while (true) {
            SQLite::Statement taken(c, "SELECT 1 FROM \"profile_entries\" WHERE \"name\" = ? LIMIT 1;");
            taken.bind(1, candidate.toStdString());
            if (!taken.executeStep()) break;
            candidate += QString::number(_digits());
        }
        return ProfileEntriesTable::insert(c, row.withName(candidate));
    });
}

DbResult<void> ProfileDao::edit(const QString& id, const ProfileEntriesCompanion& row) {
    if (auto valid = ProfileEntriesTable::validate(row, false); !valid) return valid;
    return _db->write({}, [&](SQLite::Database& c) -> DbResult<void> {
        SQLite::Statement exists(c, "SELECT 1 FROM \"profile_entries\" WHERE \"id\" = ? LIMIT 1;");
        exists.bind(1, id.toStdString());
        if (!exists.executeStep()) {
            logger().info(QStringLiteral("profile with id : [") + id + QStringLiteral("] deleted"));
            return {};
        }
        if (row.active.present() && row.active.value()) deactivateAll(c);
        auto changed = ProfileEntriesTable::update(c, row, {QStringLiteral("\"id\" = ?"), {id}});
        if (!changed) return std::unexpected(changed.error());
        _db->announce(kTable);
        return {};
    });
}

DbResult<void> ProfileDao::deleteById(const QString& id, bool wasActive) {
    return _db->write({kTable}, [&](SQLite::Database& c) -> DbResult<void> {
        db::orAbort(ProfileEntriesTable::remove(c, {QStringLiteral("\"id\" = ?"), {id}}));
        if (!wasActive) return {};
        SQLite::Statement next(c, "SELECT \"id\" FROM \"profile_entries\" WHERE \"id\" != ? ORDER BY rowid ASC LIMIT 1;");
        next.bind(1, id.toStdString());
        if (!next.executeStep()) return {};
        const std::string nextId = next.getColumn(0).getString();
        db::orAbort(ProfileEntriesTable::update(c, activeOnly(true),
                                                {QStringLiteral("\"id\" = ?"), {QString::fromStdString(nextId)}}));
        return {};
    });
}

}  // namespace zarvo
