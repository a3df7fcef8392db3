#include "features/profile/data/profile_dao.h"

#include "features/profile/data/profile_mapping.h"

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace zarvo {

namespace {

using db::DbResult;
using db::ProfileEntriesCompanion;
using db::ProfileEntriesTable;
using db::SqlExpression;

const QString kTable = QString::fromLatin1(ProfileEntriesTable::tableName);

// Whether a row is still usable at `now`: its used share, (download + upload) / total in integer
// arithmetic, is missing (a figure missing or a total of 0) or below one, and its expiry is missing
// or after `now`.
bool isUsable(const db::ProfileEntry& e, const QDateTime& now) {
    if (e.download && e.upload && e.total && *e.total != 0) {
        const auto used = (static_cast<__int128>(*e.download) + *e.upload) / *e.total;
        if (used >= 1) return false;
    }
    return !e.expire || *e.expire > now;
}

// UTF-16 texts in the order of their code points, which is the byte order of their UTF-8 form
// (SQLite's own order for text).
int compareCodePoints(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        // Surrogates (code points above U+FFFF) come after every other unit.
        auto rank = [](char16_t u) { return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u); };
        return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads every row in storage order, handing each to `take`, and gives the order of the list as
// the storage indices of its rows: the active row, then the usable rows, then the others, each
// group by the sort key (last updates as instants, names in byte order), ties in the order of
// storage. The rows are ordered here rather than by SQLite, whose sorter would carry every whole
// row through memory once more.
template <class Take>
DbResult<std::vector<std::size_t>> readInListOrder(SQLite::Database& c, ProfilesSort sort, SortMode mode,
                                                   const QDateTime& now, Take&& take) {
    const qint64 count = c.execAndGet("SELECT COUNT(*) FROM \"profile_entries\";").getInt64();
    db::Query s(c, QStringLiteral("SELECT *, rowid AS \"_row\" FROM \"profile_entries\";"));
    const ProfileEntriesTable::Reader reader(s);
    const int rowColumn = s.columnIndex(QStringLiteral("_row"));

    struct Key {
        bool active;
        bool usable;
        qint64 updated;
        qint64 row;
        QString name;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(count));
    while (s.step()) {
        auto row = reader.read(s);
        if (!row) return std::unexpected(row.error());
        keys.push_back({row->active, isUsable(*row, now), row->lastUpdate.toMSecsSinceEpoch(), s.integer(rowColumn),
                        sort == ProfilesSort::name ? row->name : QString()});
        take(std::move(*row));
    }

    const bool ascending = mode == SortMode::ascending;
    auto byKey = [&](std::size_t a, std::size_t b) -> int {
        if (sort == ProfilesSort::name) return compareCodePoints(keys[a].name, keys[b].name);
        return keys[a].updated == keys[b].updated ? 0 : (keys[a].updated < keys[b].updated ? -1 : 1);
    };
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a].active != keys[b].active) return keys[a].active;
        if (keys[a].usable != keys[b].usable) return keys[a].usable;
        if (const int c = byKey(a, b); c != 0) return ascending ? c < 0 : c > 0;
        return keys[a].row < keys[b].row;
    });
    return order;
}

// Puts `items` into `order` (as readInListOrder gives it) in place, one cycle of the permutation
// at a time.
template <class T>
void arrange(std::vector<T>& items, const std::vector<std::size_t>& order) {
    std::vector<bool> placed(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start]) continue;
        T held = std::move(items[start]);
        std::size_t at = start;
        while (order[at] != start) {
            items[at] = std::move(items[order[at]]);
            placed[at] = true;
            at = order[at];
        }
        items[at] = std::move(held);
        placed[at] = true;
    }
}

// Every row in the order of the list.
DbResult<std::vector<db::ProfileEntry>> selectOrdered(SQLite::Database& c, ProfilesSort sort, SortMode mode,
                                                      const QDateTime& now) {
    std::vector<db::ProfileEntry> rows;
    auto order = readInListOrder(c, sort, mode, now, [&](db::ProfileEntry row) { rows.push_back(std::move(row)); });
    if (!order) return std::unexpected(order.error());
    arrange(rows, *order);
    return rows;
}

// Every row as a profile, in the order of the list: the rows read so far are made profiles on
// other threads while the later ones are still being read.
DbResult<ProfileDataSource::ProfilesOrReason> selectOrderedProfiles(SQLite::Database& c, ProfilesSort sort, SortMode mode,
                                                                    const QDateTime& now) {
    RowsMappedInParts parts;
    std::vector<db::ProfileEntry> part;
    auto order = readInListOrder(c, sort, mode, now, [&](db::ProfileEntry row) {
        part.push_back(std::move(row));
        if (part.size() >= RowsMappedInParts::streamedPartSize) parts.add(std::exchange(part, {}));
    });
    if (!part.empty()) parts.add(std::move(part));
    auto records = parts.take();
    if (!order) return std::unexpected(order.error());
    if (!records) return ProfileDataSource::ProfilesOrReason(std::unexpect, records.error());
    arrange(*records, *order);
    return ProfileDataSource::ProfilesOrReason(ProfileEntity::sharing(std::move(*records)));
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
    return _db->read([&](SQLite::Database& c) { return selectOrdered(c, sort, mode, now); });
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
    // The time is taken once: every run of the live query judges expiry against it. Thousands of
    // rows take longer than a frame, so the query runs away from the event loop.
    const QDateTime now = _clock();
    return _db->watchInBackground<std::vector<db::ProfileEntry>>(
        {kTable}, [sort, mode, now](SQLite::Database& c) { return selectOrdered(c, sort, mode, now); },
        std::move(listener));
}

state::Subscription ProfileDao::watchAllProfiles(ProfilesSort sort, SortMode mode, Listener<ProfilesOrReason> listener) {
    const QDateTime now = _clock();
    return _db->watchInBackground<ProfilesOrReason>(
        {kTable},
        [sort, mode, now](SQLite::Database& c) { return selectOrderedProfiles(c, sort, mode, now); },
        std::move(listener));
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
    const bool activate = row.active.present() && row.active.value();
    return _db->write({kTable}, [&](SQLite::Database& c) -> DbResult<void> {
        QString candidate = row.name.value();
        // One pass over the table finds the rows to deactivate and whether the name is taken.
        std::vector<qint64> activeRows;
        bool taken = false;
        {
            db::Query q(c, QStringLiteral("SELECT rowid, \"active\" != 0, \"name\" = ? FROM \"profile_entries\" "
                                          "WHERE \"active\" != 0 OR \"name\" = ?;"),
                        {candidate, candidate});
            while (q.step()) {
                if (q.boolean(1)) activeRows.push_back(q.integer(0));
                if (q.boolean(2)) taken = true;
            }
        }
        if (activate) {
            for (const qint64 rowid : activeRows)
                db::orAbort(ProfileEntriesTable::update(c, activeOnly(false), {QStringLiteral("rowid = ?"), {rowid}}));
        }
        while (taken) {
            candidate += QString::number(_digits());
            db::Query q(c, QStringLiteral("SELECT 1 FROM \"profile_entries\" WHERE \"name\" = ? LIMIT 1;"), {candidate});
            taken = q.step();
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
