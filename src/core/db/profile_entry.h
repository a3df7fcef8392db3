#pragma once

#include "core/db/column_value.h"
#include "core/db/date_time_codec.h"
#include "core/db/db_error.h"
#include "core/db/profile_type.h"
#include "core/db/sql_value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zarvo::db {

// One row of `profile_entries`.
struct ProfileEntry {
    QString id;
    ProfileType type = ProfileType::remote;
    bool active = false;
    QString name;
    std::optional<QString> url;
    QDateTime lastUpdate;
    std::optional<Duration> updateInterval;
    std::optional<qint64> upload;
    std::optional<qint64> download;
    std::optional<qint64> total;
    std::optional<QDateTime> expire;
    std::optional<QString> webPageUrl;
    std::optional<QString> supportUrl;
    std::optional<QString> populatedHeaders;
    std::optional<QString> userOverride;

    bool operator==(const ProfileEntry&) const = default;
    // "ProfileEntry(id: …, type: ProfileType.remote, …)"
    QString toString() const;
    // Keyed by field name; date-times as milliseconds since the epoch, the interval in seconds.
    nlohmann::ordered_json toJson() const;
};

// A partial row of `profile_entries`: each column absent or present.
struct ProfileEntriesCompanion {
    Value<QString> id;
    Value<ProfileType> type;
    Value<bool> active;
    Value<QString> name;
    Value<std::optional<QString>> url;
    Value<QDateTime> lastUpdate;
    Value<std::optional<Duration>> updateInterval;
    Value<std::optional<qint64>> upload;
    Value<std::optional<qint64>> download;
    Value<std::optional<qint64>> total;
    Value<std::optional<QDateTime>> expire;
    Value<std::optional<QString>> webPageUrl;
    Value<std::optional<QString>> supportUrl;
    Value<std::optional<QString>> populatedHeaders;
    Value<std::optional<QString>> userOverride;
    Value<qint64> rowid;  // SQLite's row id; always absent

    // The insert form: the required columns present, every other column absent.
    static ProfileEntriesCompanion insert(QString id, ProfileType type, bool active, QString name,
                                          QDateTime lastUpdate);
    // A copy that differs only in `name`.
    ProfileEntriesCompanion withName(QString name) const;

    bool operator==(const ProfileEntriesCompanion&) const = default;
    // "ProfileEntriesCompanion(id: Value(…), …, rowid: Value.absent())"
    QString toString() const;
};

// The table object of `profile_entries`: its shape, the checks before writing, row mapping and
// the typed statements. Every value reaches SQLite as a bound parameter; columns are addressed by
// name, never by position.
class ProfileEntriesTable {
public:
    static constexpr const char* tableName = "profile_entries";
    static constexpr std::size_t columnCount = 15;
    // The columns in the order of a new table.
    static const std::array<const char*, columnCount>& columnNames();
    // The statement that creates the table in its current shape; with fewer `columns`, the shape
    // of the first columns only (the base columns of older versions are the first thirteen).
    static QString createStatement(const QString& table = QStringLiteral("profile_entries"),
                                   std::size_t columns = columnCount);

    // The checks made before writing. An insert must carry id, active, name and lastUpdate; a
    // present name must have at least one character.
    static DbResult<void> validate(const ProfileEntriesCompanion& row, bool inserting);

    // Reads rows of a result set by column name; `prefix` is a table prefix put before each
    // column name with a ".".
    class Reader {
    public:
        explicit Reader(const Query& query, const QString& prefix = {});
        DbResult<ProfileEntry> read(const Query& query) const;

    private:
        std::array<int, columnCount> _index{};
    };

    // SELECT * FROM profile_entries followed by `tail` (WHERE / ORDER BY / LIMIT, values bound).
    static DbResult<std::vector<ProfileEntry>> select(SQLite::Database& db, const SqlExpression& tail = {});
    static DbResult<void> insert(SQLite::Database& db, const ProfileEntriesCompanion& row);
    // Writes the present columns of `row` to the rows matching `where`; yields the number changed.
    static DbResult<int> update(SQLite::Database& db, const ProfileEntriesCompanion& row, const SqlExpression& where);
    static DbResult<int> remove(SQLite::Database& db, const SqlExpression& where);

    // The present columns of a partial row as (column, bound value) pairs.
    static DbResult<std::vector<std::pair<const char*, SqlValue>>> presentColumns(const ProfileEntriesCompanion& row);
};

}  // namespace zarvo::db
