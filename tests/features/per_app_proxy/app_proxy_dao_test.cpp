// The per-app entries store on a real SQLite file: every operation's flag transitions, the other
// list left alone, live queries after commits, and package names that stay plain values.

#include "features/per_app_proxy/per_app_test_env.h"

#include <algorithm>
#include <functional>

namespace zarvo {
namespace {

using test::PerAppTest;

// Rows are written as list:package=flags, where flags adds up bits: 1 for the user's tick, 2 for
// the user's refusal and 4 for the automatic tick. The tests seed such rows, run an operation on
// dao() and compare rows() with the expected text. A row whose last bit goes is removed, so no row
// ends with flags 0. The live query tests also wait for the event loop, because readings are
// delivered on later turns.
constexpr auto In = AppProxyMode::include;
constexpr auto Ex = AppProxyMode::exclude;

class AppProxyDaoTest : public PerAppTest {};

// One case of the table: the include rows before, the operation, and the include rows that must be
// left.
struct Transition {
    const char* name;
    QStringList before;
    std::function<db::DbResult<void>(AppProxyDataSource&)> operation;
    QStringList after;
};

TEST_F(AppProxyDaoTest, EachOperationMovesTheFlagsOfItsOwnListOnly) {
    // The exclude rows in every case show that the other list is never touched.
    const QStringList other{QStringLiteral("exclude:a=4"), QStringLiteral("exclude:b=6"), QStringLiteral("exclude:x=1")};
    const auto tap = [](const char* p) { return [p](AppProxyDataSource& s) { return s.updatePkg(In, QString::fromLatin1(p)); }; };
    // Applying a list is asynchronous, so run() waits for it here and gives the table a plain
    // result. Going through a set drops the order of the names.
    const auto autoList = [this](QStringList names) {
        return [this, names](AppProxyDataSource& s) { return run(s.applyAutoSelection(QSet<QString>(names.begin(), names.end()), In)); };
    };
    // clearAll returns a result that carries a value. Dropping the value and keeping the error
    // makes it fit the table's type.
    const auto voidOf = [](auto result) -> db::DbResult<void> {
        if (!result) return std::unexpected(result.error());
        return {};
    };
    // With the automatic bit a tap goes 4, 5, 6 and back to 4; without it a tap adds or removes
    // the row. A new list changes bit 4 only: a=4 is missing from it and ends at 0, so it is
    // removed, while b=5 stays when listed and becomes 1 when not. Reverting refusals takes bit 2
    // away, so 6 becomes 4 and 2 disappears.
    const std::vector<Transition> table{
        {"tap on nothing stores a user tick", {}, tap("a"), {"include:a=1"}},
        {"tap on a user tick forgets the row", {"include:a=1"}, tap("a"), {}},
        {"tap on a refusal left off the list forgets it", {"include:a=2"}, tap("a"), {}},
        {"tap on an automatic tick confirms it", {"include:a=4"}, tap("a"), {"include:a=5"}},
        {"tap on a confirmed automatic tick refuses it", {"include:a=5"}, tap("a"), {"include:a=6"}},
        {"tap on a refused automatic tick gives it back", {"include:a=6"}, tap("a"), {"include:a=4"}},
        {"a new list replaces automatic-only rows and keeps the user's bits",
         {"include:a=4", "include:b=5", "include:c=6", "include:d=1", "include:e=2"},
         autoList({"b", "c", "f"}),
         {"include:b=5", "include:c=6", "include:d=1", "include:e=2", "include:f=4"}},
        {"a list that lost the packages leaves the user's bits", {"include:b=5", "include:c=6"}, autoList({}), {"include:b=1", "include:c=2"}},
        {"a list naming a user tick adds the automatic bit", {"include:d=1", "include:e=2"}, autoList({"d", "e"}),
         {"include:d=5", "include:e=6"}},
        {"reverting refusals", {"include:a=1", "include:b=2", "include:c=4", "include:d=5", "include:e=6"},
         [](AppProxyDataSource& s) { return s.revertForceDeselection(In); },
         {"include:a=1", "include:c=4", "include:d=5", "include:e=4"}},
        {"clearing the automatic ticks", {"include:a=1", "include:b=2", "include:c=4", "include:d=5", "include:e=6"},
         [](AppProxyDataSource& s) { return s.clearAutoSelected(In); },
         {"include:a=1", "include:b=2", "include:d=1", "include:e=2"}},
        {"clearing the list", {"include:a=1", "include:b=6"}, [voidOf](AppProxyDataSource& s) { return voidOf(s.clearAll(In)); }, {}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so both lists are emptied before each case is seeded.
        ASSERT_TRUE(dao()->clearAll(In).has_value());
        ASSERT_TRUE(dao()->clearAll(Ex).has_value());
        seed(c.before + other);
        ASSERT_TRUE(c.operation(*dao()).has_value());
        QStringList expected = c.after + other;
        // rows() comes sorted, so the expected rows of the two lists have to be merged into the
        // same order.
        expected.sort();
        EXPECT_EQ(rows(), expected);
    }
}

TEST_F(AppProxyDaoTest, TwoListsAppliedInQuickSuccessionEndInTheLastOnesStateAndTheLiveRowsFollow) {
    seed({"include:a=4", "include:mine=1"});
    // Declared before the live query, whose callback refers to it, so it is destroyed after the
    // query.
    std::vector<AppProxyDataSource::Rows> seen;
    auto live = dao()->watchFilterForDisplay(In, {"a", "b", "c", "mine"}, [&](const db::DbResult<AppProxyDataSource::Rows>& r) {
        ASSERT_TRUE(r.has_value());
        seen.push_back(*r);
    });
    // The seeding's own announcement may bring a second reading in the same turn.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
    QSet<QString> many;
    // With 3,001 names the first list is long work, and every one of its rows has to be gone again
    // at the end.
    for (int i = 0; i < 3'000; ++i) many.insert(QStringLiteral("p%1").arg(i));
    many.insert(QStringLiteral("b"));
    // The coroutine takes the source and the names as parameters, which live in its own frame
    // across each co_await; captures would depend on the lambda object staying alive. Both calls
    // are made before either is awaited, so the second may be asked for while the first still
    // runs.
    auto both = [](std::shared_ptr<AppProxyDataSource> s, QSet<QString> first) -> QCoro::Task<bool> {
        auto one = s->applyAutoSelection(std::move(first), In);
        auto two = s->applyAutoSelection({QStringLiteral("c"), QStringLiteral("mine")}, In);
        const auto oneDone = co_await one;
        const auto twoDone = co_await two;
        co_return oneDone.has_value() && twoDone.has_value();
    };
    EXPECT_TRUE(run(both(dao(), many)));
    // Package a loses its only bit and goes, as do b and all the numbered ones. c is new with 4,
    // and mine gets the automatic bit on top of the user's tick: 1 + 4 = 5.
    EXPECT_EQ(rows(), (QStringList{"include:c=4", "include:mine=5"}));
    const auto shown = [&] {
        QStringList out;
        for (const auto& row : seen.back()) out << row.pkgName + QLatin1Char('=') + QString::number(row.flags);
        out.sort();
        return out;
    };
    // The live query may deliver a state from between the two commits first, so the test waits for
    // the final one.
    ASSERT_TRUE(test::waitUntil([&] { return shown() == QStringList{"c=4", "mine=5"}; }));
}

TEST_F(AppProxyDaoTest, TappingFourTimesCyclesOnAndOffTheList) {
    seed({QStringLiteral("include:auto=4")});
    QStringList seen;
    // The package with the automatic bit goes 4, 5, 6, 4, 5, and the other one appears and
    // disappears by turns. That is why the second and fourth readings hold one row only.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(dao()->updatePkg(In, QStringLiteral("auto")).has_value());
        ASSERT_TRUE(dao()->updatePkg(In, QStringLiteral("own")).has_value());
        seen << rows().join(QLatin1Char(' '));
    }
    EXPECT_EQ(seen, (QStringList{"include:auto=5 include:own=1", "include:auto=6", "include:auto=4 include:own=1", "include:auto=5"}));
}

TEST_F(AppProxyDaoTest, PackagesByFlagAreMaskedByTheBit) {
    // The values 1 to 6 cover the single bits and their pairs, so a query that compared flags for
    // equality instead of masking would miss, for example, five = 1 + 4 among the user's ticks.
    seed({"include:one=1", "include:two=2", "include:three=3", "include:four=4", "include:five=5", "include:six=6", "exclude:x=1"});
    const auto names = [&](PkgFlag flag, AppProxyMode mode) {
        auto got = dao()->getPkgsByFlag(flag, mode);
        EXPECT_TRUE(got.has_value());
        // EXPECT_TRUE does not stop the lambda, so a failed query goes on with an empty list
        // instead of reading a missing value.
        QStringList list = got.value_or(QStringList{});
        list.sort();
        return list;
    };
    EXPECT_EQ(names(PkgFlag::userSelection, In), (QStringList{"five", "one", "three"}));
    EXPECT_EQ(names(PkgFlag::forceDeselection, In), (QStringList{"six", "three", "two"}));
    EXPECT_EQ(names(PkgFlag::autoSelection, In), (QStringList{"five", "four", "six"}));
    EXPECT_EQ(names(PkgFlag::userSelection, Ex), QStringList{"x"});
}

TEST_F(AppProxyDaoTest, ImportReplacesTheUserChoicesOfBothListsAndKeepsTheAutomaticTicks) {
    seed({"include:kept=4", "include:refused=6", "include:old=1", "exclude:gone=2", "exclude:auto=5"});
    PerAppProxyBackup backup;
    // The first set holds the ticked packages and the second the refused ones. A package in both
    // gets both bits: 1 + 2 = 3.
    backup.include = {{"new", "both"}, {"refused", "both"}};
    backup.exclude = {{}, {"auto"}};
    ASSERT_TRUE(run(dao()->importPkgs(backup)).has_value());
    // The user's bits are cleared before the backup's are set. old=1 and gone=2 end at 0 and are
    // removed, refused goes from 6 to 4 and back to 6, and auto in the exclude list goes from 5 to
    // 4 and then to 6.
    EXPECT_EQ(rows(), (QStringList{"exclude:auto=6", "include:both=3", "include:kept=4", "include:new=1", "include:refused=6"}));
}

TEST_F(AppProxyDaoTest, LiveRowsFollowCommitsAndAnEmptySetReadsNothing) {
    seed({"include:a=4", "include:b=1", "include:notInstalled=1", "exclude:a=1"});
    std::vector<AppProxyDataSource::Rows> seen;
    auto live = dao()->watchFilterForDisplay(In, {QStringLiteral("a"), QStringLiteral("b")},
                                             [&](const db::DbResult<AppProxyDataSource::Rows>& r) {
                                                 ASSERT_TRUE(r.has_value());
                                                 seen.push_back(*r);
                                             });
    EXPECT_TRUE(seen.empty()) << "read on the database's thread, delivered on a later turn";
    // The seeding's own announcement may bring a second reading in the same turn.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
    // Two rows: notInstalled is not among the names asked for, and the exclude row of the same
    // package belongs to the other list.
    EXPECT_EQ(seen[0].size(), 2u);
    ASSERT_TRUE(dao()->updatePkg(In, QStringLiteral("a")).has_value());
    const auto flagsOfA = [&] {
        const auto a = std::find_if(seen.back().begin(), seen.back().end(), [](const auto& row) { return row.pkgName == u"a"; });
        // -1 stands for "no such row in this list", a value that real flags do not take.
        return a == seen.back().end() || a->mode != In ? qint64(-1) : a->flags;
    };
    ASSERT_TRUE(test::waitUntil([&] { return flagsOfA() == 5; }));
    // At most the first reading, one more from the seeding and one from the tap.
    EXPECT_LE(seen.size(), 3u);
    // Closed so that the tap further down no longer adds readings here.
    live.close();

    int emptyCalls = 0;
    auto none = dao()->watchFilterForDisplay(In, {}, [&](const db::DbResult<AppProxyDataSource::Rows>& r) {
        ++emptyCalls;
        EXPECT_TRUE(r.has_value() && r->empty());
    });
    // A commit to the table must not bring a second call, since a query for no packages has
    // nothing to follow.
    ASSERT_TRUE(dao()->updatePkg(In, QStringLiteral("a")).has_value());
    test::drainEvents();
    EXPECT_EQ(emptyCalls, 1);
}

TEST_F(AppProxyDaoTest, PackageNamesFromOutsideStayPlainValues) {
    // Pasted into SQL text, the quote would end the string and the DELETE would run as a statement
    // of its own. The surviving "kept" row shows that the name was handled as a value.
    const QString hostile = QStringLiteral("x'); DELETE FROM app_proxy_entries; --");
    seed({"include:kept=1"});
    ASSERT_TRUE(dao()->updatePkg(In, hostile).has_value());
    PerAppProxyBackup backup;
    // The name goes through the import as well, which stores its packages by another path than a
    // single tap. Being ticked already, it must end with flags 1 and not as a second row.
    backup.include.selected = {QStringLiteral("kept"), hostile, QStringLiteral("a\"b")};
    ASSERT_TRUE(run(dao()->importPkgs(backup)).has_value());
    EXPECT_EQ(rows(), (QStringList{"include:a\"b=1", "include:kept=1", QStringLiteral("include:") + hostile + QStringLiteral("=1")}));
}

}  // namespace
}  // namespace zarvo
