#pragma once

#include "core/db/db_error.h"

#include <QString>

namespace SQLite {
class Database;
}

namespace zarvo::db {

// Creation and step-by-step upgrade of the schema. Each step runs in its own transaction together
// with the write of the version it reached, so the stored version always names the last step that
// completed and an interrupted upgrade resumes from there.
class DbMigration {
public:
    static constexpr int currentVersion = 6;

    // Brings the database to the current schema: creates a new one (stored version 0), upgrades
    // an older one and leaves one at the current version alone. A database written by a newer
    // version of the app (stored version above the current one) is used as it is and keeps its
    // version number.
    static DbResult<void> run(SQLite::Database& db);

    // Runs the single step that starts at `from` and yields the version it reached.
    static DbResult<int> step(SQLite::Database& db, int from);

    static DbResult<int> storedVersion(SQLite::Database& db);
    static DbResult<bool> columnExists(SQLite::Database& db, const QString& table, const QString& column);
};

}  // namespace zarvo::db
