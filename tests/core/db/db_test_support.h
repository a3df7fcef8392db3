#pragma once

#include "core/db/db.h"

#include <QFile>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <vector>

namespace zarvo::test {

// Builds a database file from one of the SQL scripts in tests/fixtures/db.
inline void applyDbFixture(const QString& dbPath, const QString& script) {
    QFile file(QStringLiteral(ZARVO_TEST_FIXTURES "/db/") + script);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture " + script.toStdString());
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(file.readAll().toStdString());
}

// Runs a statement on a file directly, outside the Db object.
inline void execOn(const QString& dbPath, const std::string& statement) {
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(statement);
}

// Whether a date-time read from the database is in local time: the local zone's wall-clock time
// of its instant, with the zone's offset (where the zone is UTC itself, that is a UTC value).
inline bool isLocalWallClock(const QDateTime& value) {
    const QDateTime local = value.toLocalTime();
    const bool zoneIsUtc = local.offsetFromUtc() == 0;
    return (value.timeSpec() != Qt::UTC || zoneIsUtc) && value.date() == local.date() && value.time() == local.time() &&
           value.offsetFromUtc() == local.offsetFromUtc();
}

inline int versionOf(const QString& dbPath) {
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("PRAGMA user_version;").getInt();
}

// The column names of `table`, in table order.
inline std::vector<std::string> columnsOf(const QString& dbPath, const std::string& table) {
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement s(db, "SELECT name FROM pragma_table_info(?)");
    s.bind(1, table);
    std::vector<std::string> out;
    while (s.executeStep()) out.push_back(s.getColumn(0).getString());
    return out;
}

inline bool tableExists(const QString& dbPath, const std::string& table) {
    SQLite::Database db(dbPath.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, table);
    return s.executeStep();
}

}  // namespace zarvo::test
