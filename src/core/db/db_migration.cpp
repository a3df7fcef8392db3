/*
 * Brings a database file to the current schema, using SQLite's user_version number as the record
 * of how far it has come. A file at version 0 gets the present tables at once; an older one climbs
 * through the steps in a loop, where each step changes the tables and names the version it
 * reached. The loop owns the transactions and writes the version, so a step called by itself does
 * neither. Exceptions from SQLite are caught at the public methods and come back as DbError
 * results.
 */
#include "core/db/db_migration.h"

#include "core/db/app_proxy_entry.h"
#include "core/db/profile_entry.h"
#include "core/db/sql_value.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace zarvo::db {

namespace {

// The twelve columns that every shape of `profile_entries` since the first one has.
const char* const kVersion1Columns =
    "\"id\", \"active\", \"name\", \"url\", \"last_update\", \"update_interval\", \"upload\", \"download\", "
    "\"total\", \"expire\", \"web_page_url\", \"support_url\"";

// The base columns: those of version 2, the first of every later shape.
constexpr std::size_t kBaseColumnCount = 13;

// Step 2 creates this table and step 4 drops it again, so a database created directly at the
// current version never gets it.
const char* const kGeoAssetEntries =
    "CREATE TABLE IF NOT EXISTS \"geo_asset_entries\" ("
    "\"id\" TEXT NOT NULL, "
    "\"type\" TEXT NOT NULL, "
    "\"active\" INTEGER NOT NULL CHECK (\"active\" IN (0, 1)), "
    "\"name\" TEXT NOT NULL, "
    "\"provider_name\" TEXT NOT NULL, "
    "\"version\" TEXT NULL, "
    "\"last_check\" TEXT NULL, "
    "PRIMARY KEY (\"id\"), "
    "UNIQUE (\"name\", \"provider_name\"));";

void exec(SQLite::Database& db, const QString& statement) { db.exec(statement.toStdString()); }

void setVersion(SQLite::Database& db, int version) {
    // PRAGMA takes no bound parameters; the version is the app's own integer.
    exec(db, QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

// Must produce the same set of columns as the full run of steps: a schema change needs both a new
// step and new table definitions.
void createCurrentSchema(SQLite::Database& db) {
    exec(db, ProfileEntriesTable::createStatement());
    exec(db, AppProxyEntriesTable::createStatement());
}

// Rebuilds `profile_entries` in its version-2 shape, which adds `type`; old rows become remote.
void rebuildWithType(SQLite::Database& db) {
    // SQLite's ADD COLUMN refuses a NOT NULL column without a default, so the table is rebuilt
    // under another name and its rows are copied over.
    const QString temporary = QStringLiteral("tmp_for_copy_profile_entries");
    exec(db, QStringLiteral("DROP TABLE IF EXISTS \"%1\";").arg(temporary));
    // The count stops the definitions after support_url; the two later columns are added by step
    // 4, which would fail if they already existed.
    exec(db, ProfileEntriesTable::createStatement(temporary, kBaseColumnCount));
    exec(db, QStringLiteral("INSERT INTO \"%1\" (%2, \"type\") SELECT %2, 'remote' FROM \"profile_entries\";")
                 .arg(temporary, QLatin1String(kVersion1Columns)));
    // The old table has to go first, because the rename needs its name to be free.
    exec(db, QStringLiteral("DROP TABLE \"profile_entries\";"));
    exec(db, QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"profile_entries\";").arg(temporary));
}

}  // namespace

DbResult<int> DbMigration::storedVersion(SQLite::Database& db) {
    try {
        return db.execAndGet("PRAGMA user_version;").getInt();
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

DbResult<bool> DbMigration::columnExists(SQLite::Database& db, const QString& table, const QString& column) {
    try {
        // PRAGMA table_info takes no bound parameters: the table-valued form binds the name.
        SQLite::Statement s(db, "SELECT \"name\" FROM pragma_table_info(?);");
        s.bind(1, table.toStdString());
        const std::string wanted = column.toStdString();
        // The comparison is case-sensitive. A table that does not exist yields no rows and so
        // gives false, not an error.
        while (s.executeStep())
            if (s.getColumn(0).getString() == wanted) return true;
        return false;
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

DbResult<int> DbMigration::step(SQLite::Database& db, int from) {
    try {
        switch (from) {
        case 1:
            rebuildWithType(db);
            return 2;
        case 2:
            exec(db, QString::fromLatin1(kGeoAssetEntries));
            return 3;
        case 3: {
            auto exists = columnExists(db, QStringLiteral("profile_entries"), QStringLiteral("test_url"));
            if (!exists) return std::unexpected(exists.error());
            // Adding a column that is already there is an error in SQLite, hence the look
            // beforehand.
            if (!*exists) exec(db, QStringLiteral("ALTER TABLE \"profile_entries\" ADD COLUMN \"test_url\" TEXT NULL;"));
            return 4;
        }
        case 4:
            exec(db, QStringLiteral("DROP TABLE IF EXISTS \"geo_asset_entries\";"));
            // The rename relies on test_url, which step 3 made sure of.
            exec(db, QStringLiteral("ALTER TABLE \"profile_entries\" RENAME COLUMN \"test_url\" TO \"profile_override\";"));
            exec(db, QStringLiteral("ALTER TABLE \"profile_entries\" ADD COLUMN \"user_override\" TEXT NULL;"));
            // Upgraded tables hold user_override before populated_headers, while new ones have
            // them the other way round, so readers must find columns by name.
            exec(db, QStringLiteral("ALTER TABLE \"profile_entries\" ADD COLUMN \"populated_headers\" TEXT NULL;"));
            exec(db, AppProxyEntriesTable::createStatement());
            return 5;
        case 5:
            exec(db, QStringLiteral("ALTER TABLE \"profile_entries\" DROP COLUMN \"profile_override\";"));
            return 6;
        default:
            return std::unexpected(DbError::argument(QStringLiteral("Unknown migration from %1").arg(from)));
        }
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

DbResult<void> DbMigration::run(SQLite::Database& db) {
    auto stored = storedVersion(db);
    if (!stored) return std::unexpected(stored.error());
    int current = *stored;
    if (current == currentVersion || current > currentVersion) return {};
    try {
        if (current == 0) {
            SQLite::Transaction tx(db);
            createCurrentSchema(db);
            setVersion(db, currentVersion);
            tx.commit();
            return {};
        }
        // From version 3 this runs steps 3, 4 and 5, commits versions 4, 5 and 6 in turn, then
        // stops.
        while (current < currentVersion) {
            SQLite::Transaction tx(db);
            auto reached = step(db, current);
            if (!reached) return std::unexpected(reached.error());  // the transaction rolls back
            // SQLite keeps user_version in the database file's header, so this write commits or
            // rolls back together with the step's table changes.
            setVersion(db, *reached);
            tx.commit();
            current = *reached;
        }
        return {};
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

}  // namespace zarvo::db
