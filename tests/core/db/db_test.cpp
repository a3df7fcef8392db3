/*
 * Runs the database layer against a real SQLite file in a temporary home and checks what is
 * stored, what a read gives back and when live queries fire. Writes name the tables they touch,
 * and a live query names the tables it depends on; matching the two decides which queries run
 * again after a commit. Some checks go through the same Db, others through a second connection
 * that sees the raw column text or holds the file's lock. Background writes and live queries
 * report on the event loop, so those tests have to turn it before they look at a result.
 */
#include "core/db/db.h"
#include "core/db/db_provider.h"
#include "core/directories/app_directories.h"
#include "core/db/db_test_support.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zarvo;
using namespace zarvo::db;

namespace {

// One fixed instant for the whole suite, with a non-zero millisecond part so that a stored form
// that dropped fractions would show. As milliseconds since the epoch it is 1740825309120, the
// number the JSON test expects.
const QDateTime kUpdated(QDate(2025, 3, 1), QTime(10, 35, 9, 120), Qt::UTC);

// Where a task's result lands once it has come back on the event loop.
template <class T>
std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task) {
    // The slot is shared between the caller and the coroutine, so it lives until both have let go,
    // even when a test returns before the task has finished.
    auto out = std::make_shared<std::optional<T>>();
    // The lambda takes the task and the slot as parameters instead of capturing them: parameters
    // are moved into the coroutine's frame, while captures would die with the lambda object at the
    // end of this statement. A QCoro task starts at once and goes on after its handle is dropped,
    // so nobody has to await it.
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> { *into = co_await std::move(t); }(std::move(task), out);
    return out;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and an
// empty database.
class DbTest : public ::testing::Test {
protected:
    // The order of these members matters: the path comes from the folder and the Db from the path.
    // Destruction runs backwards, so the database is closed before the folder object goes.
    test::TempHome home;
    QString path = home.file("db.sqlite");
    Db db{path};

    // Hands back the result of the write, so a refused or conflicting row reaches the test as a
    // DbError it can inspect.
    DbResult<void> insert(const ProfileEntriesCompanion& row) {
        return db.write({"profile_entries"}, [&](SQLite::Database& c) { return ProfileEntriesTable::insert(c, row); });
    }
    // A live query of the number of profiles, each result added to `counts`.
    state::Subscription watchProfileCount(std::vector<qint64>& counts) {
        // The receiver keeps a reference to `counts`, so the vector has to outlive the
        // subscription. The tests declare it first, which makes the subscription go away before
        // it.
        return db.watch<qint64>(
            {"profile_entries"},
            [this] { return db.read([](SQLite::Database& c) -> DbResult<qint64> { return c.execAndGet("SELECT COUNT(*) FROM profile_entries").getInt64(); }); },
            [&counts](const DbResult<qint64>& r) { counts.push_back(r.value()); });
    }
    // Ordering by rowid lets a test index the rows in the order they went in. A test that expects
    // the read to fail calls db.read itself and looks at the error.
    std::vector<ProfileEntry> rows() {
        return db.read([](SQLite::Database& c) { return ProfileEntriesTable::select(c, {"ORDER BY rowid", {}}); }).value();
    }
    // Opens its own connection, so it sees committed data in its stored form, before any
    // conversion to C++ types. The column name is pasted into the statement because SQL cannot
    // bind identifiers, and a null column comes back as the text "NULL".
    std::string rawColumn(const char* column, const char* id) {
        SQLite::Database c(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement s(c, std::string("SELECT ") + column + " FROM profile_entries WHERE id = ?");
        s.bind(1, id);
        EXPECT_TRUE(s.executeStep());
        return s.getColumn(0).isNull() ? "NULL" : s.getColumn(0).getString();
    }
};

TEST_F(DbTest, PartialRowWritesStoredFormsAndReadsThemBack) {
    // 12600 seconds is an offset of 3 h 30 min, so 10:35:09 UTC is written as 14:05:09 with
    // "+03:30" behind it.
    auto row = ProfileEntriesCompanion::insert("p1", ProfileType::local, true, "Name", kUpdated.toOffsetFromUtc(12600));
    // The column holds whole seconds and the rest is cut off, not rounded: 90,900 ms becomes "90",
    // where rounding would give 91.
    row.updateInterval = std::optional<Duration>(std::chrono::milliseconds(90'900));
    row.expire = std::optional<QDateTime>(kUpdated);
    row.upload = std::optional<qint64>(7);
    ASSERT_TRUE(insert(row));

    EXPECT_EQ(rawColumn("type", "p1"), "local");
    EXPECT_EQ(rawColumn("active", "p1"), "1");
    EXPECT_EQ(rawColumn("last_update", "p1"), "2025-03-01T14:05:09.120 +03:30");
    EXPECT_EQ(rawColumn("expire", "p1"), "2025-03-01T10:35:09.120Z");
    EXPECT_EQ(rawColumn("update_interval", "p1"), "90");
    EXPECT_EQ(rawColumn("url", "p1"), "NULL") << "an absent column gets its default";

    const auto read = rows();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].updateInterval, std::chrono::seconds(90));
    // QDateTime compares instants, so this holds whatever zone the value is expressed in. The next
    // two lines check the form: the value stored with an offset comes back in local time, the one
    // stored with "Z" stays UTC.
    EXPECT_EQ(read[0].lastUpdate, kUpdated);
    EXPECT_TRUE(test::isLocalWallClock(read[0].lastUpdate));
    EXPECT_EQ(read[0].expire->timeSpec(), Qt::UTC);
    EXPECT_EQ(read[0].upload, 7);
    EXPECT_EQ(read[0].download, std::nullopt);
}

TEST_F(DbTest, ValuesThatLookLikeSqlAreStoredAsPlainText) {
    // Pasted into the statement, the quote would end the literal and the rest would run as SQL.
    // Getting the same name back shows both that the text was bound as a value and that the table
    // still exists.
    const QString name = "x'); DROP TABLE profile_entries; --";
    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, name, kUpdated)));
    EXPECT_EQ(rows().at(0).name, name);
}

TEST_F(DbTest, InvalidPartialRowIsRefusedBeforeAnythingIsWritten) {
    // The name is present but empty, which breaks the minimum length of one character; this is a
    // different case from a column that was never set.
    auto emptyName = ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "", kUpdated);
    const auto refused = insert(emptyName);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, DbError::Kind::invalidData);
    // Comparing the whole text also pins how a partial row is printed: a set column as Value(...),
    // an unset one as Value.absent(), and the empty name as Value(), which is set and yet shows
    // nothing.
    EXPECT_EQ(refused.error().message,
              "Sorry, ProfileEntriesCompanion(id: Value(p1), type: Value(ProfileType.remote), active: Value(false), "
              "name: Value(), url: Value.absent(), lastUpdate: Value(2025-03-01 10:35:09.120Z), "
              "updateInterval: Value.absent(), upload: Value.absent(), download: Value.absent(), "
              "total: Value.absent(), expire: Value.absent(), webPageUrl: Value.absent(), supportUrl: Value.absent(), "
              "populatedHeaders: Value.absent(), userOverride: Value.absent(), rowid: Value.absent()) cannot be used "
              "for that because: \n• name: Must at least be 1 characters long.\n");

    // Sets only type and name. The three required columns left out, id, active and lastUpdate, are
    // reported together in column order, so the check does not stop at the first one.
    ProfileEntriesCompanion missing;
    missing.type = ProfileType::remote;
    missing.name = QString("n");
    const auto refusedMissing = insert(missing);
    ASSERT_FALSE(refusedMissing);
    // Only the end is compared, since the message begins with the printed row.
    EXPECT_TRUE(refusedMissing.error().message.endsWith(
        "because: \n• id: This value was required, but isn't present\n• active: This value was required, but isn't "
        "present\n• lastUpdate: This value was required, but isn't present\n"));
    EXPECT_TRUE(rows().empty());
}

TEST_F(DbTest, StoredNameOutsideTheEnumerationFailsTheRead) {
    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "n", kUpdated)));
    // The typed insert takes a ProfileType and so cannot produce this name; the row is changed
    // behind the Db's back through a separate connection.
    test::execOn(path, "UPDATE profile_entries SET type = 'cloud'");
    const auto read = db.read([](SQLite::Database& c) { return ProfileEntriesTable::select(c); });
    // One unreadable value fails the read as a whole: the row is neither skipped nor given some
    // default type.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), DbError::argument("No enum value with that name: \"cloud\""));
}

TEST_F(DbTest, ApplicationEntriesDefaultTheirFlagsAndKeyOnModeAndPackage) {
    // Without a conflict expression this is a plain insert, and a taken key is an error. With one,
    // the existing row's flags are set to the expression's result.
    auto write = [&](const AppProxyEntriesCompanion& row, std::optional<SqlExpression> onConflict = std::nullopt) {
        return db.write({"app_proxy_entries"},
                        [&](SQLite::Database& c) { return AppProxyEntriesTable::insert(c, row, onConflict); });
    };
    auto entries = [&] {
        return db.read([](SQLite::Database& c) { return AppProxyEntriesTable::select(c, {"ORDER BY rowid", {}}); }).value();
    };
    // The first row leaves flags out and gets 0. The second has the same package in another mode
    // and is accepted, so the package alone is not the key.
    ASSERT_TRUE(write(AppProxyEntriesCompanion::insert(AppProxyMode::include, "a")));
    ASSERT_TRUE(write(AppProxyEntriesCompanion::insert(AppProxyMode::exclude, "a", 2)));
    EXPECT_EQ(entries(), (std::vector<AppProxyEntry>{{AppProxyMode::include, "a", 0}, {AppProxyMode::exclude, "a", 2}}));

    const auto conflict = write(AppProxyEntriesCompanion::insert(AppProxyMode::include, "a", 4));
    ASSERT_FALSE(conflict);
    EXPECT_EQ(conflict.error().kind, DbError::Kind::sqlite);

    // In the expression "flags" is the stored value and "excluded" the row that could not go in,
    // as in SQLite's upsert. With 0 stored, 4 offered and 1 bound, the result is 0 | 4 | 1 = 5.
    ASSERT_TRUE(write(AppProxyEntriesCompanion::insert(AppProxyMode::include, "a", 4),
                      SqlExpression{"\"flags\" | \"excluded\".\"flags\" | ?", {qint64(1)}}));
    // The new value and the condition each bring their own arguments. For the exclude row 2 & ~2
    // gives 0, while the include row is not matched and keeps its 5.
    ASSERT_TRUE(db.write({"app_proxy_entries"}, [](SQLite::Database& c) {
        return AppProxyEntriesTable::update(c, AppProxyEntriesCompanion::custom({"\"flags\" & ~?", {qint64(2)}}),
                                            {"\"mode\" = ?", {QString("exclude")}});
    }));
    EXPECT_EQ(entries(), (std::vector<AppProxyEntry>{{AppProxyMode::include, "a", 5}, {AppProxyMode::exclude, "a", 0}}));

    // The values follow the table's column order: mode, package, flags. The name 'both' is none of
    // the stored modes, so reading it fails in the same way as an unknown profile type.
    test::execOn(path, "INSERT INTO app_proxy_entries VALUES ('both', 'b', 1)");
    EXPECT_EQ(db.read([](SQLite::Database& c) { return AppProxyEntriesTable::select(c); }).error(),
              DbError::argument("No enum value with that name: \"both\""));
}

TEST_F(DbTest, LiveQueryRunsAgainOnTheEventLoopAfterEachCommittedWrite) {
    std::vector<qint64> counts;
    auto subscription = watchProfileCount(counts);
    EXPECT_EQ(counts, std::vector<qint64>{0}) << "a live query delivers at once";

    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "n", kUpdated)));
    EXPECT_EQ(counts.size(), 1u) << "announcements arrive on the event loop, not inside the write";
    // Waiting turns the event loop, which is what lets the announcement of the insert through and
    // makes the query run a second time.
    ASSERT_TRUE(test::waitUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts.back(), 1);

    // A write that fails is rolled back whole and announces nothing; writes to other tables do not
    // concern this query.
    const auto failed = db.write({"profile_entries"}, [&](SQLite::Database& c) -> DbResult<void> {
        // p2 goes in without trouble and only then does the taken id p1 fail, so a count that
        // stays at 1 proves that p2 was taken back too.
        orAbort(ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert("p2", ProfileType::remote, false, "m", kUpdated)));
        return ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "dup", kUpdated));
    });
    ASSERT_FALSE(failed);
    ASSERT_TRUE(db.write({"app_proxy_entries"}, [](SQLite::Database& c) {
        return AppProxyEntriesTable::insert(c, AppProxyEntriesCompanion::insert(AppProxyMode::include, "x"));
    }));
    // Nothing is expected here, so there is no condition to wait for. Two turns give a delivery
    // that itself posts a further event the chance to show up before the check.
    test::drainEvents();
    test::drainEvents();
    EXPECT_EQ(counts, (std::vector<qint64>{0, 1}));
    EXPECT_EQ(rows().size(), 1u);

    subscription.close();
    // This commit would raise the count to 2 and run an open query again, so an unchanged number
    // of results can only come from the close.
    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert("p3", ProfileType::remote, false, "o", kUpdated)));
    test::drainEvents();
    EXPECT_EQ(counts.size(), 2u) << "a closed live query stays quiet";
}

TEST_F(DbTest, BackgroundWritesCommitInOrderAndWakeLiveQueriesOnceEach) {
    std::vector<qint64> counts;
    auto subscription = watchProfileCount(counts);
    // The inner lambda copies id and name because it runs later, on the database's thread, when
    // the arguments of this call are long gone.
    const auto inserting = [&](QString id, QString name) {
        return db.writeInBackground({"profile_entries"}, [id, name](SQLite::Database& c) {
            return ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert(id, ProfileType::remote, false, name, kUpdated));
        });
    };

    auto one = started(inserting("p1", "first"));
    EXPECT_FALSE(one->has_value()) << "the write comes back on a later turn";
    ASSERT_TRUE(test::waitUntil([&] { return one->has_value(); }));
    // The first star reaches the slot, the second the DbResult in it, whose truth value says
    // whether the write succeeded.
    EXPECT_TRUE(**one);
    test::drainEvents();
    test::drainEvents();
    EXPECT_EQ(counts, (std::vector<qint64>{0, 1})) << "one commit, one run of the live query";

    // Started one after the other without waiting: they commit in that order.
    auto second = started(inserting("p2", "second"));
    auto third = started(inserting("p3", "third"));
    ASSERT_TRUE(test::waitUntil([&] { return second->has_value() && third->has_value(); }));
    EXPECT_TRUE(**second && **third);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    // Rows are read by rowid, so their positions give the order in which the inserts ran; index 0
    // is p1 from the first part.
    EXPECT_EQ(stored[1].id, "p2");
    EXPECT_EQ(stored[2].id, "p3");
    // Waits for the final value and not for a number of deliveries, so it holds whether the two
    // commits lead to one run of the query or to two.
    ASSERT_TRUE(test::waitUntil([&] { return counts.back() == 3; }));

    // A body that fails rolls back whole and wakes nobody; its error comes back.
    const auto before = counts.size();
    // As with a direct write, the first insert succeeds and the second hits a taken id. The count
    // of rows must stay at 3, without p4.
    auto failed = started(db.writeInBackground({"profile_entries"}, [](SQLite::Database& c) -> DbResult<void> {
        auto inserted = ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert("p4", ProfileType::remote, false, "n", kUpdated));
        if (!inserted) return inserted;
        return ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "dup", kUpdated));
    }));
    ASSERT_TRUE(test::waitUntil([&] { return failed->has_value(); }));
    EXPECT_FALSE(**failed);
    EXPECT_EQ((*failed)->error().kind, DbError::Kind::sqlite);
    test::drainEvents();
    test::drainEvents();
    EXPECT_EQ(counts.size(), before);
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(DbTest, ABackgroundWriteWaitsForAnotherConnectionsTransaction) {
    // Opens the database first, so that the file and its tables exist before the other connection,
    // which may not create a file, opens it and takes the lock.
    ASSERT_TRUE(db.connection());
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would take none until its first
    // write and the background insert could slip past.
    other.exec("BEGIN IMMEDIATE;");
    auto written = started(db.writeInBackground({"app_proxy_entries"}, [](SQLite::Database& c) {
        return AppProxyEntriesTable::insert(c, AppProxyEntriesCompanion::insert(AppProxyMode::include, "x"));
    }));
    EXPECT_FALSE(test::waitUntil([&] { return written->has_value(); }, std::chrono::milliseconds(50)))
        << "nothing commits while the other connection holds the file";
    other.exec("COMMIT;");
    ASSERT_TRUE(test::waitUntil([&] { return written->has_value(); }));
    EXPECT_TRUE(**written) << "it waited rather than failed";

    // And the main connection waits for a write of the database's thread in the same way.
    other.exec("BEGIN IMMEDIATE;");
    // The lock is released right after the start, so this insert and the one on the main
    // connection may compete for the file. Either order is fine as long as neither gives up: with
    // "x" from before, three rows must be there.
    auto blocked = started(db.writeInBackground({"app_proxy_entries"}, [](SQLite::Database& c) {
        return AppProxyEntriesTable::insert(c, AppProxyEntriesCompanion::insert(AppProxyMode::exclude, "y"));
    }));
    other.exec("COMMIT;");
    EXPECT_TRUE(db.write({"app_proxy_entries"}, [](SQLite::Database& c) {
        return AppProxyEntriesTable::insert(c, AppProxyEntriesCompanion::insert(AppProxyMode::include, "z"));
    }));
    ASSERT_TRUE(test::waitUntil([&] { return blocked->has_value(); }));
    EXPECT_TRUE(**blocked);
    EXPECT_EQ(db.read([](SQLite::Database& c) -> DbResult<qint64> { return c.execAndGet("SELECT COUNT(*) FROM app_proxy_entries").getInt64(); }),
              DbResult<qint64>(3));
}

TEST_F(DbTest, NestedWritesFormOneTransaction) {
    const auto result = db.write({"profile_entries"}, [&](SQLite::Database& c) -> DbResult<void> {
        // The same id is inserted in the inner write. That can only clash if the inner write sees
        // this uncommitted row, which means that both share one connection and one transaction.
        orAbort(ProfileEntriesTable::insert(c, ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "n", kUpdated)));
        // The inner write fails: the outer one fails too and nothing stays.
        return db.write({"profile_entries"}, [&](SQLite::Database& inner) {
            return ProfileEntriesTable::insert(inner, ProfileEntriesCompanion::insert("p1", ProfileType::remote, false, "n", kUpdated));
        });
    });
    ASSERT_FALSE(result);
    EXPECT_TRUE(rows().empty());
}

TEST_F(DbTest, RowRecordsHaveTheirTextAndJsonForms) {
    // Fields not set here keep the record's defaults, which the expected text shows: type remote,
    // active false and null for the optional columns.
    ProfileEntry e;
    e.id = "p1";
    e.name = "n";
    e.lastUpdate = kUpdated;
    e.updateInterval = std::chrono::hours(1);
    // In JSON the date is a number of milliseconds since the epoch and the interval a number of
    // seconds, so one hour is 3600. The rowid is not part of the record's JSON.
    EXPECT_EQ(e.toJson().dump(),
              R"({"id":"p1","type":"remote","active":false,"name":"n","url":null,"lastUpdate":1740825309120,)"
              R"("updateInterval":3600,"upload":null,"download":null,"total":null,"expire":null,"webPageUrl":null,)"
              R"("supportUrl":null,"populatedHeaders":null,"userOverride":null})");
    EXPECT_TRUE(e.toString().startsWith("ProfileEntry(id: p1, type: ProfileType.remote, active: false, name: n, url: null, "
                                        "lastUpdate: 2025-03-01 10:35:09.120Z, updateInterval: 1:00:00.000000"));
    // The package name contains "%1" on purpose: text put together with chained QString::arg calls
    // would take it for a placeholder and replace it.
    const AppProxyEntry a{AppProxyMode::exclude, "pkg %1", 3};
    EXPECT_EQ(a.toString(), "AppProxyEntry(mode: AppProxyMode.exclude, pkgName: pkg %1, flags: 3)");
    EXPECT_EQ(a.toJson().dump(), R"({"mode":"exclude","pkgName":"pkg %1","flags":3})");
    EXPECT_EQ(a.copyWith(6), (AppProxyEntry{AppProxyMode::exclude, "pkg %1", 6}));
}

}  // namespace

namespace {

// Gives the permission bits alone. When the file cannot be examined the answer is 0777, which
// never equals the expected 0600, so a missing file fails the check instead of passing it.
mode_t fileMode(const QString& path) {
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0777;
}

// The database holds subscription addresses with their user information: a new one, its log and
// its shared memory are the user's only, and those of an earlier install are closed on opening.
TEST_F(DbTest, TheDatabaseAndItsCompanionsAreTheUsersOnly) {
    // The insert opens the database and leaves it open, so that the log and the shared memory file
    // exist beside it when their modes are read.
    ASSERT_TRUE(insert(ProfileEntriesCompanion::insert("a", ProfileType::local, true, "Name", kUpdated)));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(fileMode(path + QLatin1String(suffix)), 0600u) << suffix;

    test::TempHome old;
    const QString oldPath = old.file("db.sqlite");
    {
        // The block closes this Db before the modes are changed, so that the later one really
        // opens the files anew. Asking for the version is what makes it open the file at all.
        Db earlier(oldPath);
        ASSERT_TRUE(earlier.storedVersion());
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // SQLite normally removes the log and the shared memory when the last connection closes.
        // Missing ones are created empty, so that there are three files with loose permissions to
        // tighten.
        QFile companion(oldPath + QLatin1String(suffix));
        if (!companion.exists()) {
            ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(companion.fileName()).constData(), 0644), 0);
    }
    Db reopened(oldPath);
    ASSERT_TRUE(reopened.storedVersion());
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(fileMode(oldPath + QLatin1String(suffix)), 0600u) << suffix;
}

TEST(DbProviderTest, OneDatabaseInTheLibraryFolderOpenedOnFirstUse) {
    zarvo::test::TempHome home;
    const auto folders = zarvo::PlatformFolders::under(home.path());
    zarvo::state::Container container({zarvo::platformFoldersProvider.overrideWithValue(folders)});
    const auto db = container.read(zarvo::dbProvider);
    EXPECT_EQ(db->path(), QDir(folders.library).filePath("db.sqlite"));
    EXPECT_EQ(container.read(zarvo::dbProvider), db);
    // Reading the provider gives a Db object but touches no file yet; the query for the stored
    // version below is the first use that creates it.
    EXPECT_FALSE(QFile::exists(db->path()));
    ASSERT_TRUE(db->storedVersion());
    EXPECT_EQ(db->storedVersion().value(), 6);
    EXPECT_TRUE(QFile::exists(db->path()));
}

}  // namespace
