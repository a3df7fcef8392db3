#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/db/column_value.h"
#include "core/db/db_error.h"
#include "core/db/sql_value.h"

#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace zarvo::db {

struct AppProxyEntriesCompanion;

// One row of `app_proxy_entries`.
struct AppProxyEntry {
    AppProxyMode mode = AppProxyMode::include;
    QString pkgName;
    qint64 flags = 0;

    bool operator==(const AppProxyEntry&) const = default;
    AppProxyEntry copyWith(qint64 newFlags) const { return {mode, pkgName, newFlags}; }
    // A partial row with all three columns present.
    AppProxyEntriesCompanion toCompanion() const;
    // "AppProxyEntry(mode: AppProxyMode.include, pkgName: …, flags: 0)"
    QString toString() const;
    nlohmann::ordered_json toJson() const;
};

// A partial row of `app_proxy_entries`. `flagsExpression` is the `custom` form: `flags` set to an
// SQL expression (which may read the stored `flags`) instead of a value.
struct AppProxyEntriesCompanion {
    Value<AppProxyMode> mode;
    Value<QString> pkgName;
    Value<qint64> flags;
    Value<qint64> rowid;  // always absent
    std::optional<SqlExpression> flagsExpression;

    // The insert form; without `flags` the column default 0 applies.
    static AppProxyEntriesCompanion insert(AppProxyMode mode, QString pkgName, std::optional<qint64> flags = {});
    static AppProxyEntriesCompanion custom(SqlExpression flags);

    QString toString() const;
};

// The table object of `app_proxy_entries`. Statements take their filters and expressions as SQL
// written by the app with bound values; the stored rows' own columns may be referred to by name
// and, in an on-conflict expression, the offered row as `excluded`.
class AppProxyEntriesTable {
public:
    static constexpr const char* tableName = "app_proxy_entries";
    static QString createStatement();
    static DbResult<void> validate(const AppProxyEntriesCompanion& row, bool inserting);

    // SELECT * FROM app_proxy_entries followed by `tail` (WHERE / ORDER BY, values bound).
    static DbResult<std::vector<AppProxyEntry>> select(SQLite::Database& db, const SqlExpression& tail = {});
    // Inserts the row; with `onConflictFlags`, a row that already has this (mode, pkg_name) gets
    // its flags set to that expression instead (insert-or-update on the primary key).
    static DbResult<void> insert(SQLite::Database& db, const AppProxyEntriesCompanion& row,
                                 const std::optional<SqlExpression>& onConflictFlags = std::nullopt);
    // Inserts one row per package name, all with the same mode and flags, through one prepared
    // statement; `onConflictFlags` as for `insert`.
    static DbResult<void> insertAll(SQLite::Database& db, AppProxyMode mode, const QSet<QString>& pkgNames, qint64 flags,
                                    const std::optional<SqlExpression>& onConflictFlags = std::nullopt);
    // Replaces the stored row with the entry's primary key; yields whether a row was found.
    static DbResult<bool> replace(SQLite::Database& db, const AppProxyEntry& entry);
    // Writes the present columns (or the flags expression) to the rows matching `where`.
    static DbResult<int> update(SQLite::Database& db, const AppProxyEntriesCompanion& row, const SqlExpression& where);
    static DbResult<int> remove(SQLite::Database& db, const SqlExpression& where);
};

}  // namespace zarvo::db
