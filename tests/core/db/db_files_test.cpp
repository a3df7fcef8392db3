// The database file on disk: damage found before anything writes to it, and SQLite's temporary files.

#include "core/db/db.h"
#include "core/db/db_files.h"
#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/state/container.h"
#include "support/damaged_database.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

// A failed read is recorded without stopping the test and yields an empty list, so callers check
// the size before they index.
std::vector<db::AppProxyEntry> appEntries(db::Db& db) {
    auto rows = db.read([](SQLite::Database& c) { return db::AppProxyEntriesTable::select(c); });
    EXPECT_TRUE(rows) << rows.error().toString().toStdString();
    return rows.value_or(std::vector<db::AppProxyEntry>{});
}

TEST(DbFilesTest, ASoundFileWithALiveLogIsNotSetAsideAndKeepsItsLatestCommit) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    test::damage_detail::makeSound(path);
    {
        SQLite::Database c(path.toStdString(), SQLite::OPEN_READWRITE);
        // SQLite normally copies the log into the database and deletes it when the last connection
        // closes. Turning that off leaves the insert in the -wal file, as after a process that
        // ended abruptly.
        sqlite3_db_config(c.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        c.exec("INSERT INTO app_proxy_entries (mode, pkg_name) VALUES ('exclude', 'org.example.latest');");
    }
    // Without a filled log the rest would prove nothing about it, so the test stops here.
    ASSERT_GT(QFileInfo(path + "-wal").size(), 0);
    db::Db db(path);
    ASSERT_TRUE(db.connection());
    EXPECT_FALSE(db.setAsidePath().has_value());
    const auto entries = appEntries(db);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].pkgName, QStringLiteral("org.example.latest"));
    EXPECT_TRUE(QDir(home.path()).entryList({"db.sqlite.damaged-*"}).isEmpty());
}

TEST(DbFilesTest, AnEmptyFileWhoseLogHoldsDataIsKeptAsideWithItsLog) {
    test::TempHome home;
    const QString path = home.file("db.sqlite");
    test::damage_detail::writeFile(path, {});
    // SQLite takes a file of zero bytes for a new database, so the filled log beside it is the one
    // sign that data may have been there.
    test::damage_detail::writeFile(path + "-wal", QByteArray(4128, 'w'));
    // Taken before opening, since opening moves the files. The later comparison shows that the log
    // went along unchanged.
    const auto before = test::databaseFiles(path);
    db::Db db(path);
    ASSERT_TRUE(db.connection());
    ASSERT_TRUE(db.setAsidePath().has_value());
    EXPECT_EQ(test::databaseFiles(*db.setAsidePath()), before);
}

TEST(DbFilesTest, SqliteMakesItsTemporaryFilesInAFolderOfThisUsersOwn) {
    // The process's setting comes back afterwards: the folders here go with the test.
    struct Restore {
        // sqlite3_temp_directory is global to the process. As the first local this is destroyed
        // last, after the container and the home, and also when an ASSERT returns early.
        char* earlier = sqlite3_temp_directory;
        ~Restore() { sqlite3_temp_directory = earlier; }
    } restore;
    test::TempHome home;
    const PlatformFolders folders = PlatformFolders::under(home.path());
    state::Container container({platformFoldersProvider.overrideWithValue(folders)});
    const auto database = container.read(dbProvider);
    ASSERT_TRUE(database->connection());

    // The effective user id in the name gives users who share a temporary folder separate
    // subfolders.
    const QString own = QDir(folders.temporary).filePath(QStringLiteral("zarvo-%1").arg(::geteuid()));
    EXPECT_EQ(db::files::temporaryFolder(), own);
    struct stat info{};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // A temporary table on disk: SQLite's file (deleted at once, held open) lies in that folder.
    const auto held = database->read([&](SQLite::Database& c) -> db::DbResult<bool> {
        // More than its cache holds, so the pages go to the file.
        c.exec("PRAGMA temp_store = FILE; CREATE TEMP TABLE scratch (x); PRAGMA temp.cache_size = 2;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
               "INSERT INTO scratch SELECT randomblob(1000) FROM n;");
        // A deleted file no longer appears in its folder, but /proc/self/fd still shows its old
        // path with a suffix, hence the prefix match. The added slash keeps zarvo-1000 from
        // matching zarvo-10001.
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget().startsWith(own + QLatin1Char('/'))) return true;
        return false;
    });
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(*held);

    // A folder of that name that is not ours (here a link elsewhere) is not used.
    const QString elsewhere = home.subdir(QStringLiteral("elsewhere"));
    // The link takes exactly the name that would be picked first, so the code has to settle on
    // another folder in the same parent.
    const QString other = QDir(home.subdir(QStringLiteral("other-tmp"))).filePath(QStringLiteral("zarvo-%1").arg(::geteuid()));
    ASSERT_TRUE(QFile::link(elsewhere, other));
    const auto chosen = db::files::useTemporaryFolder(QFileInfo(other).absolutePath());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_NE(*chosen, other);
    EXPECT_EQ(QFileInfo(*chosen).absolutePath(), QFileInfo(other).absolutePath());
    ASSERT_EQ(::lstat(QFile::encodeName(*chosen).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // The new choice replaces the one made when the database was opened.
    EXPECT_EQ(db::files::temporaryFolder(), *chosen);
}

}  // namespace
