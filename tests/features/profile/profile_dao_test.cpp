#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_mapping.h"
#include "profile_test_support.h"
#include "support/test_env.h"

#include <QRegularExpression>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

using namespace zarvo;
using db::DbResult;
using db::ProfileEntriesCompanion;
using db::ProfileEntry;

namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

class CapturingPrinter : public log::Printer {
public:
    void onLog(const log::LogRecord& record) override { records.push_back(record); }
    std::vector<log::LogRecord> records;
};

class ProfileDaoTest : public ::testing::Test {
protected:
    test::TempHome home;
    std::shared_ptr<db::Db> database = std::make_shared<db::Db>(home.file("db.sqlite"));
    QDateTime now = kNow;
    ProfileDao dao{database, [this] { return now; }};

    void insert(const ProfileEntriesCompanion& row) {
        const auto r = dao.insert(row);
        ASSERT_TRUE(r) << r.error().toString().toStdString();
    }
    std::vector<ProfileEntry> all() { return dao.getAll(ProfilesSort::name, SortMode::ascending, now).value(); }
    std::vector<QString> names() {
        std::vector<QString> out;
        for (const auto& e : all()) out.push_back(e.name);
        return out;
    }
    std::vector<QString> activeIds() {
        std::vector<QString> out;
        for (const auto& e : all())
            if (e.active) out.push_back(e.id);
        return out;
    }
    static ProfileEntriesCompanion row(const QString& id, const QString& name, bool active = false) {
        return test::remoteRow(id, name, active, kNow);
    }
};

TEST_F(ProfileDaoTest, ListsActiveFirstThenUsableThenUsedUpOrExpired) {
    auto at = [](int minutes) { return kNow.addSecs(minutes * 60); };
    insert(test::remoteRow("A", "delta", true, at(1), 100, 100));                    // active, used up
    insert(test::remoteRow("B", "alpha", false, at(4)));                             // no figures
    insert(test::remoteRow("C", "Zed", false, at(2), 10, 100, kNow.addDays(1)));     // within allowance
    insert(test::remoteRow("D", "charlie", false, at(3), 100, 100, kNow.addDays(1))); // used up
    insert(test::remoteRow("E", "bravo", false, at(5), 0, 100, kNow));               // ends now: expired
    insert(test::remoteRow("F", "echo", false, at(6), 5, 0));                        // no allowance figure
    // Earliest of all, written with another UTC offset so that its text sorts after the others.
    insert(test::remoteRow("G", "foxtrot", false, at(-10).toOffsetFromUtc(5 * 3600)));

    struct Case {
        ProfilesSort sort;
        SortMode mode;
        QString order;
    };
    const Case cases[] = {
        {ProfilesSort::name, SortMode::ascending, "ACBFGED"},      // byte order: capitals first
        {ProfilesSort::name, SortMode::descending, "AGFBCDE"},
        {ProfilesSort::lastUpdate, SortMode::ascending, "AGCBFDE"},
        {ProfilesSort::lastUpdate, SortMode::descending, "AFBCGED"},
    };
    for (const auto& c : cases) {
        // The inserts' own change notice may run the live query once more: each run gives the
        // whole list, so the latest one is the order.
        QString order;
        auto sub = dao.watchAll(c.sort, c.mode, [&](const DbResult<std::vector<ProfileEntry>>& rows) {
            QString latest;
            for (const auto& e : rows.value()) latest += e.id;
            order = latest;
        });
        ASSERT_TRUE(test::waitUntil([&] { return !order.isEmpty(); }));
        EXPECT_EQ(order, c.order) << enumText(c.sort).toStdString() << " " << enumText(c.mode).toStdString();
    }
}

TEST_F(ProfileDaoTest, ListJudgesExpiryAtTheTimeTheWatchBegan) {
    insert(test::remoteRow("soon", "a", false, kNow, 0, 100, kNow.addSecs(3600)));
    insert(test::remoteRow("later", "b", false, kNow, 0, 100, kNow.addDays(2)));
    std::vector<QString> orders;
    auto sub = dao.watchAll(ProfilesSort::name, SortMode::descending, [&](const DbResult<std::vector<ProfileEntry>>& rows) {
        QString order;
        for (const auto& e : rows.value()) order += e.id + ' ';
        orders.push_back(order);
    });
    now = kNow.addSecs(7200);  // "soon" has ended by now, but the live query keeps its own time
    insert(test::remoteRow("new", "c", false, kNow));
    ASSERT_TRUE(test::waitUntil([&] { return orders.size() == 2; }));
    EXPECT_EQ(orders[1], "new later soon ");
    EXPECT_EQ(dao.getAll(ProfilesSort::name, SortMode::descending, now).value().back().id, "soon");
}

TEST_F(ProfileDaoTest, NewRowGetsAFreeName) {
    int digit = 4;
    ProfileDao fixed(database, [this] { return now; }, [&] { return digit; });
    ASSERT_TRUE(fixed.insert(row("1", "Work")));
    ASSERT_TRUE(fixed.insert(row("2", "Work")));
    ASSERT_TRUE(fixed.insert(row("3", "Work")));
    ASSERT_TRUE(fixed.insert(row("4", "work")));
    EXPECT_EQ(fixed.getById("2").value()->name, "Work4");
    EXPECT_EQ(fixed.getById("3").value()->name, "Work44");
    EXPECT_EQ(fixed.getById("4").value()->name, "work") << "names differing in capitals do not clash";

    // With the random digits: one digit from 0 to 8 per clash.
    insert(row("5", "Home"));
    for (int d = 0; d <= 8; ++d) insert(row(QString("h%1").arg(d), QString("Home%1").arg(d)));
    insert(row("6", "Home"));
    EXPECT_TRUE(QRegularExpression("^Home[0-8][0-8]$").match(dao.getById("6").value()->name).hasMatch())
        << dao.getById("6").value()->name.toStdString();
}

TEST_F(ProfileDaoTest, AtMostOneRowIsActive) {
    insert(row("1", "a", true));
    insert(row("2", "b", true));
    EXPECT_EQ(activeIds(), std::vector<QString>{"2"});

    ProfileEntriesCompanion activate;
    activate.active = true;
    ASSERT_TRUE(dao.edit("1", activate));
    EXPECT_EQ(activeIds(), std::vector<QString>{"1"});

    ProfileEntriesCompanion rename;
    rename.name = QString("renamed");
    ASSERT_TRUE(dao.edit("2", rename));
    EXPECT_EQ(activeIds(), std::vector<QString>{"1"}) << "an edit without the active mark leaves the marks alone";
    EXPECT_EQ(dao.getById("2").value()->name, "renamed");

    // A refused row changes nothing, not even the active marks.
    ASSERT_FALSE(dao.insert(test::remoteRow("3", "", true, kNow)));
    EXPECT_EQ(activeIds(), std::vector<QString>{"1"});
    EXPECT_EQ(all().size(), 2u);
}

TEST_F(ProfileDaoTest, EditOfAMissingRowIsLoggedAndWritesNothing) {
    auto printer = std::make_shared<CapturingPrinter>();
    const auto previous = log::LogRoot::printer();
    log::LogRoot::setPrinter(printer);
    insert(row("1", "a", true));
    ProfileEntriesCompanion activate;
    activate.active = true;
    EXPECT_TRUE(dao.edit("gone", activate));
    log::LogRoot::setPrinter(previous);

    EXPECT_EQ(activeIds(), std::vector<QString>{"1"});
    ASSERT_EQ(printer->records.size(), 1u);
    EXPECT_EQ(printer->records[0].message, "profile with id : [gone] deleted");
    EXPECT_EQ(printer->records[0].loggerName, "ProfileDao");
    EXPECT_EQ(printer->records[0].level, log::Level::Info);
}

TEST_F(ProfileDaoTest, DeletingTheActiveRowActivatesTheEarliestStoredOne) {
    insert(row("z", "first"));
    insert(row("m", "second", true));
    insert(row("a", "third"));
    ASSERT_TRUE(dao.deleteById("m", true));
    EXPECT_EQ(activeIds(), std::vector<QString>{"z"});

    ASSERT_TRUE(dao.deleteById("a", false));
    EXPECT_EQ(activeIds(), std::vector<QString>{"z"});

    ASSERT_TRUE(dao.deleteById("z", true));
    EXPECT_TRUE(all().empty());
}

TEST_F(ProfileDaoTest, UrlLookupMatchesTheWholeStoredUrlOnly) {
    auto withUrl = [](const QString& id, const QString& url) {
        auto r = row(id, id);
        r.url = std::optional<QString>(url);
        return r;
    };
    insert(withUrl("1", "https://example.com/sub?token=1"));
    insert(withUrl("2", "https://example.com/sub?token=1"));
    insert(withUrl("3", "https://example.com/a_b"));
    auto local = ProfileEntriesCompanion::insert("4", ProfileType::local, false, "local", kNow);
    insert(local);

    EXPECT_EQ(dao.getByUrl("https://example.com/sub?token=1").value()->id, "1") << "the earliest stored row";
    for (const char* miss : {"https://example.com/sub", "HTTPS://EXAMPLE.COM/SUB?TOKEN=1", "%", "https://example.com/a%",
                             "https://example.com/aXb", ""}) {
        EXPECT_EQ(dao.getByUrl(miss).value(), std::nullopt) << miss;
    }
}

TEST_F(ProfileDaoTest, LiveQueriesFollowEveryWrite) {
    std::vector<qint64> counts;
    std::vector<std::optional<QString>> active;
    std::vector<std::size_t> listSizes;
    auto s1 = dao.watchProfilesCount([&](const DbResult<qint64>& r) { counts.push_back(r.value()); });
    auto s2 = dao.watchActiveProfile([&](const DbResult<std::optional<ProfileEntry>>& r) {
        active.push_back(r.value() ? std::optional<QString>(r.value()->name) : std::nullopt);
    });
    auto s3 = dao.watchAll(ProfilesSort::lastUpdate, SortMode::ascending,
                           [&](const DbResult<std::vector<ProfileEntry>>& r) { listSizes.push_back(r.value().size()); });
    EXPECT_EQ(counts, std::vector<qint64>{0});
    EXPECT_EQ(active, std::vector<std::optional<QString>>{std::nullopt});
    EXPECT_TRUE(listSizes.empty()) << "the list is read away from the event loop";

    // Each write is followed until the list has been read again.
    auto settle = [&](std::size_t lists) {
        ASSERT_TRUE(test::waitUntil([&] { return listSizes.size() == lists; }));
        test::drainEvents();
        test::drainEvents();
    };
    settle(1);
    insert(row("1", "one", true));
    settle(2);
    insert(row("2", "two"));
    settle(3);
    ProfileEntriesCompanion rename;
    rename.name = QString("two!");
    ASSERT_TRUE(dao.edit("2", rename));
    settle(4);
    rename.name = QString("one!");
    ASSERT_TRUE(dao.edit("1", rename));
    settle(5);
    ASSERT_TRUE(dao.deleteById("1", true));
    settle(6);

    EXPECT_EQ(counts, (std::vector<qint64>{0, 1, 2, 1})) << "equal counts are delivered once";
    EXPECT_EQ(active, (std::vector<std::optional<QString>>{std::nullopt, "one", "one!", "two!"}));
    EXPECT_EQ(listSizes, (std::vector<std::size_t>{0, 1, 2, 2, 2, 1}));
}

// A list longer than a part is read in parts on other threads: the same profiles in the list's
// order, and a row that cannot be read fails the whole list.
TEST_F(ProfileDaoTest, LongListOfProfilesIsReadInPartsInTheListsOrder) {
    constexpr int kRows = 1'234;  // two parts and a short last one
    const auto seeded = database->write({"profile_entries"}, [&](SQLite::Database& c) -> DbResult<void> {
        for (int i = 0; i < kRows; ++i) {
            auto r = test::remoteRow(QString::number(i), QStringLiteral("p%1").arg((i * 7919) % kRows), i == 617,
                                     kNow.addSecs(-(i % 50) * 60), i % 3 == 0 ? 150 : 10, 100);
            r.populatedHeaders = std::optional<QString>(QStringLiteral(R"({"profile-title":"t%1"})").arg(i));
            db::orAbort(db::ProfileEntriesTable::insert(c, r));
        }
        return {};
    });
    ASSERT_TRUE(seeded);

    auto watchList = [&](ProfilesSort sort, SortMode mode) {
        std::optional<DbResult<ProfileDataSource::ProfilesOrReason>> got;
        auto sub = dao.watchAllProfiles(sort, mode, [&](const auto& profiles) { got = profiles; });
        EXPECT_TRUE(test::waitUntil([&] { return got.has_value(); }));
        return got.value_or(DbResult<ProfileDataSource::ProfilesOrReason>(std::unexpect, db::DbError{})).value();
    };
    for (const auto& [sort, mode] : {std::pair{ProfilesSort::name, SortMode::descending},
                                     std::pair{ProfilesSort::lastUpdate, SortMode::ascending}}) {
        const auto profiles = watchList(sort, mode);
        ASSERT_TRUE(profiles) << profiles.error().toStdString();
        const auto rows = dao.getAll(sort, mode, now).value();
        ASSERT_EQ(profiles->size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ((*profiles)[i], toEntity(rows[i]).value()) << "at " << i;
    }

    db::ProfileEntriesCompanion broken;
    broken.userOverride = std::optional<QString>(R"({"enableWarp":"yes"})");
    ASSERT_TRUE(dao.edit("700", broken));
    EXPECT_FALSE(watchList(ProfilesSort::name, SortMode::ascending));
}

}  // namespace
