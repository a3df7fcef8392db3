/*
 * Reads and writes the table of per-app proxy entries, one row for each pair of mode and package
 * name. Writes start from a companion, a partial row whose absent fields are left out of the SQL;
 * reads give whole entries. Statement texts are put together from fixed names and the caller's
 * SqlExpression, while values travel as bound arguments, so the order of arguments must follow the
 * order of question marks in the text. Failures come back as a DbError in the result, with
 * exceptions caught in select and insertAll turned into one.
 */
#include "core/db/app_proxy_entry.h"

#include <SQLiteCpp/Database.h>

#include <QStringList>

namespace zarvo::db {

namespace {

// Lists the columns to write, with the mode as its name because the column is text. Neither rowid
// nor flagsExpression is included; update adds the expression itself.
std::vector<std::pair<QString, SqlValue>> presentColumns(const AppProxyEntriesCompanion& row) {
    std::vector<std::pair<QString, SqlValue>> out;
    if (row.mode.present()) out.emplace_back(QStringLiteral("mode"), EnumInfo<AppProxyMode>::name(row.mode.value()));
    if (row.pkgName.present()) out.emplace_back(QStringLiteral("pkg_name"), row.pkgName.value());
    if (row.flags.present()) out.emplace_back(QStringLiteral("flags"), row.flags.value());
    return out;
}

}  // namespace

// Every column of the entry becomes present, flags included, so writing the result also overwrites
// flags that are 0.
AppProxyEntriesCompanion AppProxyEntry::toCompanion() const {
    return AppProxyEntriesCompanion::insert(mode, pkgName, flags);
}

QString AppProxyEntry::toString() const {
    return QStringLiteral("AppProxyEntry(mode: %1, pkgName: %2, flags: %3)").arg(enumText(mode), pkgName, QString::number(flags));
}

nlohmann::ordered_json AppProxyEntry::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The keys are those of the JSON form, not the column names: "pkgName" here, "pkg_name" in the
    // table. The ordered object keeps them in the order written.
    j["mode"] = EnumInfo<AppProxyMode>::name(mode).toStdString();
    j["pkgName"] = pkgName.toStdString();
    j["flags"] = flags;
    return j;
}

AppProxyEntriesCompanion AppProxyEntriesCompanion::insert(AppProxyMode mode, QString pkgName,
                                                          std::optional<qint64> flags) {
    AppProxyEntriesCompanion c;
    c.mode = mode;
    c.pkgName = std::move(pkgName);
    // Without flags the field stays absent, the INSERT leaves the column out and the table's
    // default of 0 applies.
    if (flags) c.flags = *flags;
    return c;
}

// Makes a companion for update alone: flags are computed in SQL from the row's present value, for
// instance "flags" | ? to set a bit. An insert refuses it, as the package name is absent.
AppProxyEntriesCompanion AppProxyEntriesCompanion::custom(SqlExpression flags) {
    AppProxyEntriesCompanion c;
    c.flagsExpression = std::move(flags);
    return c;
}

QString AppProxyEntriesCompanion::toString() const {
    return QStringLiteral("AppProxyEntriesCompanion(mode: ") + valueText(mode) + QStringLiteral(", pkgName: ") +
           valueText(pkgName) + QStringLiteral(", flags: ") + valueText(flags) + QStringLiteral(", rowid: ") +
           valueText(rowid) + QLatin1Char(')');
}

// The primary key lets a package appear once under each mode. The ON CONFLICT clauses in insert
// and insertAll name these two columns, so a change of the key has to be made there too. An
// existing table is left as it is.
QString AppProxyEntriesTable::createStatement() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS \"app_proxy_entries\" ("
        "\"mode\" TEXT NOT NULL, "
        "\"pkg_name\" TEXT NOT NULL, "
        "\"flags\" INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (\"mode\", \"pkg_name\"));");
}

// An update may leave the package name out, an insert may not. Only that field is checked here; an
// insert without a mode is stopped by the column's NOT NULL constraint.
DbResult<void> AppProxyEntriesTable::validate(const AppProxyEntriesCompanion& row, bool inserting) {
    if (!inserting || row.pkgName.present()) return {};
    return std::unexpected(DbError::invalidData(QStringLiteral("Sorry, ") + row.toString() +
                                                QStringLiteral(" cannot be used for that because: \n") +
                                                QStringLiteral("• pkgName: This value was required, but isn't present\n")));
}

// The tail goes unchanged after the table name, so it must bring its own WHERE or ORDER BY
// keyword, and its arguments are the only ones bound.
DbResult<std::vector<AppProxyEntry>> AppProxyEntriesTable::select(SQLite::Database& db, const SqlExpression& tail) {
    try {
        Query s(db, QStringLiteral("SELECT * FROM \"app_proxy_entries\" ") + tail.sql, tail.args);
        // Columns are looked up by name, so the result does not depend on the order that SELECT *
        // gives.
        const int mode = s.columnIndex(QStringLiteral("mode"));
        const int pkg = s.columnIndex(QStringLiteral("pkg_name"));
        const int flags = s.columnIndex(QStringLiteral("flags"));
        std::vector<AppProxyEntry> rows;
        while (s.step()) {
            const QString modeName = s.text(mode);
            const auto parsed = enumFromName<AppProxyMode>(modeName);
            // One row with an unknown mode name fails the whole read, and the rows gathered before
            // it are not returned.
            if (!parsed)
                return std::unexpected(
                    DbError::argument(QStringLiteral("No enum value with that name: \"%1\"").arg(modeName)));
            rows.push_back({*parsed, s.text(pkg), s.integer(flags)});
        }
        return rows;
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

DbResult<void> AppProxyEntriesTable::insert(SQLite::Database& db, const AppProxyEntriesCompanion& row,
                                            const std::optional<SqlExpression>& onConflictFlags) {
    if (auto valid = validate(row, true); !valid) return valid;
    QStringList names, marks;
    std::vector<SqlValue> args;
    // Names, marks and arguments grow together, one of each per present column: mode and package
    // name alone give two names, "?, ?" and two arguments.
    for (const auto& [name, value] : presentColumns(row)) {
        names << sql::quoted(name);
        marks << QStringLiteral("?");
        args.push_back(value);
    }
    QString text = QStringLiteral("INSERT INTO \"app_proxy_entries\" (%1) VALUES (%2)")
                       .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (onConflictFlags) {
        text += QStringLiteral(" ON CONFLICT (\"mode\", \"pkg_name\") DO UPDATE SET \"flags\" = ") + onConflictFlags->sql;
        // Appended after the row's values because the conflict clause comes last in the text. With
        // three columns present, its first argument is the fourth.
        args.insert(args.end(), onConflictFlags->args.begin(), onConflictFlags->args.end());
    }
    auto inserted = sql::execute(db, text, args);
    if (!inserted) return std::unexpected(inserted.error());
    return {};
}

// Prepares the statement once and runs it for each package name, in the set's unspecified order.
// It opens no transaction, so a caller that needs all rows or none must hold one; otherwise the
// rows written before a failure stay. An empty set writes nothing and succeeds.
DbResult<void> AppProxyEntriesTable::insertAll(SQLite::Database& db, AppProxyMode mode, const QSet<QString>& pkgNames,
                                               qint64 flags, const std::optional<SqlExpression>& onConflictFlags) {
    QString text = QStringLiteral("INSERT INTO \"app_proxy_entries\" (\"mode\", \"pkg_name\", \"flags\") VALUES (?, ?, ?)");
    if (onConflictFlags) text += QStringLiteral(" ON CONFLICT (\"mode\", \"pkg_name\") DO UPDATE SET \"flags\" = ") + onConflictFlags->sql;
    try {
        SQLite::Statement statement(db, text.toStdString());
        const SqlValue modeName = EnumInfo<AppProxyMode>::name(mode);
        for (const QString& name : pkgNames) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset has to come before the values are bound.
            statement.reset();
            statement.clearBindings();
            sql::bindAll(statement, {modeName, name, flags});
            // SQLite counts parameters from 1; the row's values take 1 to 3, so the conflict
            // arguments start at 4.
            if (onConflictFlags) sql::bindAll(statement, onConflictFlags->args, 4);
            statement.exec();
        }
        return {};
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

// Updates the row with the entry's key and inserts nothing: when no row matches, the result is
// false, not an error. The key columns are set as well, but to the values they were matched by.
DbResult<bool> AppProxyEntriesTable::replace(SQLite::Database& db, const AppProxyEntry& entry) {
    auto changed = update(db, AppProxyEntriesCompanion::insert(entry.mode, entry.pkgName, entry.flags),
                          {QStringLiteral("\"mode\" = ? AND \"pkg_name\" = ?"),
                           {EnumInfo<AppProxyMode>::name(entry.mode), entry.pkgName}});
    if (!changed) return std::unexpected(changed.error());
    return *changed > 0;
}

DbResult<int> AppProxyEntriesTable::update(SQLite::Database& db, const AppProxyEntriesCompanion& row,
                                           const SqlExpression& where) {
    QStringList sets;
    std::vector<SqlValue> args;
    for (const auto& [name, value] : presentColumns(row)) {
        sets << sql::quoted(name) + QStringLiteral(" = ?");
        args.push_back(value);
    }
    // The expression's arguments follow the plain column values, just as its assignment follows
    // theirs in the SET list.
    if (row.flagsExpression) {
        sets << QStringLiteral("\"flags\" = ") + row.flagsExpression->sql;
        args.insert(args.end(), row.flagsExpression->args.begin(), row.flagsExpression->args.end());
    }
    // An UPDATE with an empty SET list is not valid SQL, so a companion with nothing to write
    // reports 0 changed rows without running a statement.
    if (sets.isEmpty()) return 0;
    // The condition's arguments go last because WHERE follows SET. For replace the order is mode,
    // package name, flags, then mode and package name again: five arguments for five marks.
    args.insert(args.end(), where.args.begin(), where.args.end());
    return sql::execute(db, QStringLiteral("UPDATE \"app_proxy_entries\" SET ") + sets.join(QStringLiteral(", ")) +
                                sql::whereClause(where),
                        args);
}

// The condition is rendered by the same whereClause as in update, so one expression picks the same
// rows in both.
DbResult<int> AppProxyEntriesTable::remove(SQLite::Database& db, const SqlExpression& where) {
    return sql::execute(db, QStringLiteral("DELETE FROM \"app_proxy_entries\"") + sql::whereClause(where), where.args);
}

}  // namespace zarvo::db
