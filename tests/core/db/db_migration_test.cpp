/*
 * Checks that opening a database file brings its schema to version 6, whether the file is new or
 * was left at version 1 to 5, and that its rows survive. Several tests lay down an SQL fixture,
 * open it through Db and then inspect the file by its path. Nothing happens when a Db is built;
 * the work starts with connection(), which runs the steps one after another from the stored
 * version. A failing step leaves the last completed version in place for the next opening. The
 * remaining cases cover version numbers outside that range and a file that is no database.
 */
#include "core/db/db.h"
#include "core/db/db_migration.h"
#include "core/db/db_test_support.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::db;
using zarvo::test::applyDbFixture;
using zarvo::test::columnsOf;
using zarvo::test::tableExists;
using zarvo::test::versionOf;

namespace {

// The order counts for a new database, which is compared with this list as it stands. Upgraded
// files are compared after sorting, because SQLite appends added columns at the end of a table.
const std::vector<std::string> kCurrentColumns{"id",       "type",        "active",  "name",         "url",
                                               "last_update", "update_interval", "upload", "download", "total",
                                               "expire",   "web_page_url", "support_url", "populated_headers",
                                               "user_override"};

// Takes its argument by value, so the shared column list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Ordering by id gives the rows fixed places, which lets the upgrade test address them as rows[0]
// and rows[1]. A failed read is recorded and gives an empty list.
std::vector<ProfileEntry> allRows(Db& db) {
    auto rows = db.read([](SQLite::Database& c) { return ProfileEntriesTable::select(c, {"ORDER BY \"id\"", {}}); });
    EXPECT_TRUE(rows) << rows.error().toString().toStdString();
    return rows.value_or(std::vector<ProfileEntry>{});
}

TEST(DbMigrationTest, NewDatabaseGetsBothTablesAtTheCurrentVersion) {
    test::TempHome home;
    const QString path = home.file("lib/db.sqlite");
    Db db(path);
    EXPECT_FALSE(QFile::exists(path)) << "creating the object opens nothing";
    ASSERT_TRUE(db.connection());
    EXPECT_EQ(versionOf(path), 6);
    EXPECT_EQ(columnsOf(path, "profile_entries"), kCurrentColumns);
    EXPECT_EQ(columnsOf(path, "app_proxy_entries"), (std::vector<std::string>{"mode", "pkg_name", "flags"}));
    EXPECT_FALSE(tableExists(path, "geo_asset_entries"));
    // Made whole beside its place and linked in: nothing else is left in the folder, and the file
    // is already in write-ahead logging mode.
    const QStringList left = QDir(home.file("lib")).entryList(QDir::Files);
    EXPECT_TRUE(left.contains("db.sqlite"));
    // The connection is still open, so SQLite's own companions such as db.sqlite-wal may be
    // present. A name with .new would be a leftover of building the file.
    for (const QString& name : left) EXPECT_TRUE(name.startsWith("db.sqlite") && !name.contains(".new")) << name.toStdString();
    // Write-ahead logging is recorded in the database file itself, so a second connection that
    // sets nothing still reports wal.
    SQLite::Database reader(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(reader.execAndGet("PRAGMA journal_mode;").getString(), "wal");
}

// Holds what differs between the fixtures; the other expected values are the same whichever
// version the file starts from.
struct UpgradeCase {
    const char* fixture;
    ProfileType secondType;  // version 1 knew no local profiles
    bool keepsHeadersAndOverride;
};

class DbUpgradeTest : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(DbUpgradeTest, EveryOlderVersionUpgradesToTheCurrentShapeAndKeepsItsRows) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    applyDbFixture(path, GetParam().fixture);
    Db db(path);
    // The text after << is evaluated just when the check fails, so error() is not called on a good
    // result.
    ASSERT_TRUE(db.connection()) << db.connection().error().toString().toStdString();

    EXPECT_EQ(versionOf(path), 6);
    EXPECT_EQ(sorted(columnsOf(path, "profile_entries")), sorted(kCurrentColumns));
    EXPECT_TRUE(tableExists(path, "app_proxy_entries"));
    // Versions 3 and 4 have this table and the step from 4 to 5 drops it, so an upgrade from an
    // early version creates it on the way and must not leave it behind.
    EXPECT_FALSE(tableExists(path, "geo_asset_entries"));

    const auto rows = allRows(db);
    ASSERT_EQ(rows.size(), 2u);
    const ProfileEntry& work = rows[0];
    EXPECT_EQ(work.id, "a1");
    EXPECT_EQ(work.type, ProfileType::remote);
    EXPECT_TRUE(work.active);
    EXPECT_EQ(work.name, "Work");
    EXPECT_EQ(work.url, "https://example.com/sub?token=1");
    EXPECT_EQ(work.lastUpdate, QDateTime(QDate(2024, 1, 5), QTime(13, 45), Qt::UTC));
    EXPECT_EQ(work.updateInterval, std::chrono::hours(6));
    EXPECT_EQ(work.upload, 10);
    EXPECT_EQ(work.download, 20);
    EXPECT_EQ(work.total, 1000);
    EXPECT_EQ(work.expire, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(work.webPageUrl, "https://example.com");
    EXPECT_EQ(work.supportUrl, "https://example.com/support");
    // Files older than version 5 have nothing to carry over here, and the columns must then be
    // null, not empty strings.
    if (GetParam().keepsHeadersAndOverride) {
        EXPECT_EQ(work.populatedHeaders, R"({"profile-title":"Work"})");
        EXPECT_EQ(work.userOverride, R"({"version":1,"name":"Mine"})");
    } else {
        EXPECT_EQ(work.populatedHeaders, std::nullopt);
        EXPECT_EQ(work.userOverride, std::nullopt);
    }
    const ProfileEntry& home2 = rows[1];
    // For the version 1 fixture the second profile comes out as remote, for the later ones as
    // local.
    EXPECT_EQ(home2.type, GetParam().secondType);
    EXPECT_FALSE(home2.active);
    EXPECT_EQ(home2.lastUpdate.toMSecsSinceEpoch(),
              QDateTime(QDate(2024, 2, 1), QTime(6, 30), Qt::UTC).toMSecsSinceEpoch());
    // Comparing instants would also accept a UTC value. The codec gives local time for text with
    // an offset, so this row's date must come out of the upgrade with its offset intact.
    EXPECT_TRUE(test::isLocalWallClock(home2.lastUpdate));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DbUpgradeTest,
                         ::testing::Values(UpgradeCase{"v1.sql", ProfileType::remote, false},
                                           UpgradeCase{"v2.sql", ProfileType::local, false},
                                           UpgradeCase{"v3.sql", ProfileType::local, false},
                                           UpgradeCase{"v3_with_test_url.sql", ProfileType::local, false},
                                           UpgradeCase{"v4.sql", ProfileType::local, false},
                                           UpgradeCase{"v5.sql", ProfileType::local, true}),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so the part from the dot on is cut: v3_with_test_url.sql becomes
                             // v3_with_test_url.
                             std::string name = info.param.fixture;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

TEST(DbMigrationTest, UpgradedDatabaseKeepsItsApplicationEntries) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    applyDbFixture(path, "v5.sql");
    Db db(path);
    // The fixed order puts bank before browser, so the whole list can be compared at once, flags
    // included.
    auto entries = db.read([](SQLite::Database& c) { return AppProxyEntriesTable::select(c, {"ORDER BY \"pkg_name\"", {}}); });
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (std::vector<AppProxyEntry>{{AppProxyMode::exclude, "org.example.bank", 1},
                                                     {AppProxyMode::include, "org.example.browser", 5}}));
}

TEST(DbMigrationTest, StepsRunOneAfterAnotherFromTheStoredVersion) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    applyDbFixture(path, "v1.sql");
    // Opened directly, because Db would run the steps in one go and hide the states between them.
    SQLite::Database c(path.toStdString(), SQLite::OPEN_READWRITE);
    // Entry from - 1 belongs to the step that starts at from: the version it reaches, and whether
    // geo_asset_entries then has provider_name. For from = 2 that is {3, true}.
    const std::vector<std::pair<int, bool>> expected{{2, false}, {3, true}, {4, true}, {5, false}, {6, false}};
    for (int from = 1; from < 6; ++from) {
        const auto reached = DbMigration::step(c, from);
        // A failure ends the test, since the next step builds on the shape this one leaves.
        ASSERT_TRUE(reached) << from;
        EXPECT_EQ(*reached, expected[from - 1].first);
        // After the last steps the table itself is gone, and the lookup then answers false instead
        // of reporting an error.
        EXPECT_EQ(DbMigration::columnExists(c, "geo_asset_entries", "provider_name").value(), expected[from - 1].second)
            << "after the step from " << from;
    }
    EXPECT_TRUE(DbMigration::columnExists(c, "profile_entries", "type").value());
    EXPECT_FALSE(DbMigration::columnExists(c, "profile_entries", "profile_override").value());
    EXPECT_FALSE(DbMigration::columnExists(c, "profile_entries", "TYPE").value()) << "names compare exactly";
}

TEST(DbMigrationTest, FailedStepKeepsTheLastCompletedVersionAndTheNextOpeningResumes) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    applyDbFixture(path, "v2.sql");
    // A stray column makes the rename of the step from 4 to 5 fail.
    test::execOn(path, "ALTER TABLE profile_entries ADD COLUMN profile_override TEXT NULL;");
    {
        // The inner scope closes this Db before the table is altered again from outside.
        Db db(path);
        const auto opened = db.connection();
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, DbError::Kind::sqlite);
        // The file began at 2. The steps to 3 and 4 were each kept when they finished, so the
        // failure in the next one does not undo them.
        EXPECT_EQ(versionOf(path), 4);
        EXPECT_TRUE(tableExists(path, "geo_asset_entries")) << "the failed step is rolled back whole";
        EXPECT_FALSE(db.connection()) << "every statement reports the failure";
    }
    test::execOn(path, "ALTER TABLE profile_entries DROP COLUMN profile_override;");
    // A new Db is needed, as the failed one goes on reporting its error. It starts from 4, and
    // both rows must still be there.
    Db db(path);
    ASSERT_TRUE(db.connection());
    EXPECT_EQ(versionOf(path), 6);
    EXPECT_EQ(allRows(db).size(), 2u);
}

TEST(DbMigrationTest, NewerDatabaseKeepsItsVersion) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    {
        // The first opening builds the complete current schema, so afterwards the file differs
        // from a normal one in its version number alone.
        Db db(path);
        ASSERT_TRUE(db.connection());
    }
    test::execOn(path, "PRAGMA user_version = 7;");
    Db db(path);
    ASSERT_TRUE(db.connection());
    // Version 7 is above the highest known one: opening succeeds, no step runs, and the number is
    // not lowered to 6.
    EXPECT_EQ(db.storedVersion().value(), 7);
    EXPECT_EQ(versionOf(path), 7);
}

TEST(DbMigrationTest, UnknownStartingVersionFails) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    applyDbFixture(path, "v2.sql");
    // user_version is a signed number, so -1 can be stored. The tables keep their version 2 shape,
    // which leaves the number as the sole cause of the failure.
    test::execOn(path, "PRAGMA user_version = -1;");
    Db db(path);
    const auto opened = db.connection();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), DbError::argument("Unknown migration from -1"));
    // The refused file keeps its number; nothing resets it to a known version.
    EXPECT_EQ(versionOf(path), -1);
}

TEST(DbMigrationTest, FileThatIsNoDatabaseIsKeptAsideWholeAndANewOneTakesItsPlace) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 equal bytes lack the header that a SQLite file starts with, so this cannot be opened as
    // a database.
    const QByteArray junk(4096, 'x');
    file.write(junk);
    // Closing writes out what QFile still buffers, so Db meets the full 4096 bytes.
    file.close();
    Db db(path);
    EXPECT_TRUE(db.connection());
    ASSERT_TRUE(db.setAsidePath().has_value());
    EXPECT_NE(*db.setAsidePath(), path);
    QFile kept(*db.setAsidePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the file was moved aside before anything wrote to it.
    EXPECT_EQ(kept.readAll(), junk);
}

}  // namespace
