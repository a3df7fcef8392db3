// The per-app notifier over a fake source of installed applications, the loading flag, and the
// automatic selection against a loopback server of published lists.

#include "core/model/error_object.h"
#include "features/per_app_proxy/per_app_test_env.h"

#include <qcoro/qcorotimer.h>

namespace zarvo {
namespace {

using test::FakeInstalledApps;
using test::PerAppTest;

constexpr auto In = AppProxyMode::include;
constexpr auto Ex = AppProxyMode::exclude;

class PerAppProxyNotifierTest : public PerAppTest {
protected:
    // Follows a member and waits for its first settled state.
    state::AsyncValue<PerAppSelections> follow(std::optional<AppProxyMode> mode) {
        // The subscription lives in a field so that it outlasts this call and the test can go on
        // reading the followed member. A second call replaces it.
        _held = container->listen(perAppProxyProvider(mode), [](const auto&, const auto&) {});
        // A member that never settles is returned as it stands, and the caller's check for data or
        // an error then fails.
        test::waitUntil([&] { return !container->read(perAppProxyProvider(mode)).isLoading(); });
        return container->read(perAppProxyProvider(mode));
    }
    state::Subscription _held;
};

TEST_F(PerAppProxyNotifierTest, TheMapHoldsTheInstalledPackagesOfItsListAndFollowsChanges) {
    apps->apps = FakeInstalledApps::named({"org.a", "org.b", "org.c"});
    // Only org.a passes both conditions, being installed and in the include list: org.gone is not
    // installed, and org.b belongs to the exclude list.
    seed({"include:org.a=4", "include:org.gone=1", "exclude:org.b=1"});
    auto first = follow(In);
    ASSERT_TRUE(first.isData());
    EXPECT_EQ(*first.valueOrNull(), (PerAppSelections{{"org.a", 4}})) << "a package that is not installed stays out of the map";
    runVoid(member(In)->updatePkg(QStringLiteral("org.c")));
    // The write and the map are not updated in one step. The map follows the database, so the
    // second entry is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(In)).valueOrNull()->size() == 2; }));
    EXPECT_EQ(*container->read(perAppProxyProvider(In)).valueOrNull(), (PerAppSelections{{"org.a", 4}, {"org.c", 1}}));
    EXPECT_TRUE(rows().contains(QStringLiteral("include:org.gone=1"))) << "and stays stored";
}

TEST_F(PerAppProxyNotifierTest, WithoutAListOrApplicationsTheMapIsEmpty) {
    seed({"include:org.a=1"});
    auto none = follow(std::nullopt);
    ASSERT_TRUE(none.isData());
    EXPECT_TRUE(none.valueOrNull()->isEmpty());
    // This has to be checked before the include member is followed, since that one does ask for
    // the applications.
    EXPECT_EQ(apps->listings, 0) << "the member without a list never asks for the applications";
    auto empty = follow(In);
    ASSERT_TRUE(empty.isData());
    // The fake source starts with no applications, so the stored org.a has no installed package to
    // match and is left out.
    EXPECT_TRUE(empty.valueOrNull()->isEmpty());
}

TEST_F(PerAppProxyNotifierTest, AFailedListingIsTheMembersError) {
    apps->fail = true;
    EXPECT_TRUE(follow(Ex).hasError());
}

TEST_F(PerAppProxyNotifierTest, ClearingAllForgetsOneListAndTurnsTheAutomaticSelectionOff) {
    seed({"include:a=5", "exclude:b=1"});
    setPref(Preferences::autoAppsSelectionRegion, std::optional<Region>(Region::ru));
    runVoid(member(In)->clearAll());
    // The row goes as a whole, although its flags (5) held an automatic tick as well as the user's
    // choice. The other list is not touched.
    EXPECT_EQ(rows(), QStringList{"exclude:b=1"});
    EXPECT_FALSE(container->read(Preferences::autoAppsSelectionRegion).has_value());
}

TEST_F(PerAppProxyNotifierTest, TheLoadingFlagIsClearedWhenWorkFails) {
    auto loading = container->notifier(appProxyLoadingProvider);
    // The flag is followed for the whole test, so the value read at the end belongs to the same
    // notifier that ran the work.
    auto keep = container->listen(appProxyLoadingProvider, [](const auto&, const auto&) {});
    bool seenRunning = false;
    // The coroutine takes its data as parameters, not captures. Parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which may be gone when the
    // coroutine resumes.
    auto failing = [](bool* seen, state::Container* c) -> QCoro::Task<bool> {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));  // a task starts at once: run once the flag is set
        co_await pause;
        *seen = c->read(appProxyLoadingProvider);
        throw std::runtime_error("write refused");
        co_return true;
    };
    // The exception has to come out of doAsync again to be seen here. It is turned into text so
    // that the test can tell the original error from a swallowed one, which would give an empty
    // string.
    auto wrapped = [](std::shared_ptr<AppProxyLoading> l, QCoro::Task<bool> work) -> QCoro::Task<QString> {
        try {
            auto running = l->doAsync(std::move(work));
            co_await running;
        } catch (const std::exception& e) {
            co_return QString::fromLatin1(e.what());
        }
        co_return QString();
    };
    EXPECT_EQ(run(wrapped(loading, failing(&seenRunning, container.get()))), QStringLiteral("write refused"));
    // Both halves matter: the flag was up while the work ran, and it came down although the work
    // threw.
    EXPECT_TRUE(seenRunning);
    EXPECT_FALSE(container->read(appProxyLoadingProvider));
}

// ---- the automatic lists -------------------------------------------------------------------------

TEST_F(PerAppProxyNotifierTest, ListsAreNamedByListAndRegionAndParsedLineByLine) {
    // The first part of the name depends on the list, proxy for include and direct for exclude,
    // and the region code follows.
    EXPECT_EQ(autoSelectionFileName(In, Region::ru), QStringLiteral("proxy_ru"));
    EXPECT_EQ(autoSelectionFileName(Ex, Region::cn), QStringLiteral("direct_cn"));
    // Blank lines are dropped, spaces and the carriage return are trimmed, and the repeated
    // org.one counts once, so the text yields two names.
    EXPECT_EQ(parseAutoSelectionList(QStringLiteral("org.one\n\n  org.two \r\norg.one\n")), (QSet<QString>{"org.one", "org.two"}));

    publish("direct_cn", "org.x\norg.y\n");
    auto repo = container->read(autoSelectionRepoProvider);
    const auto [names, result] = run(repo->getByAppProxyMode(Ex, Region::cn));
    EXPECT_EQ(result, AutoSelectionResult::success);
    EXPECT_EQ(names, (QSet<QString>{"org.x", "org.y"}));
    EXPECT_EQ(server.hits("/lists/direct_cn"), 1u);
}

TEST_F(PerAppProxyNotifierTest, AListThatCannotBeStoredFailsTheOperationAndChangesNothing) {
    setPref(ConfigOptions::region, Region::ru);
    // The rows must be stored before the trigger below exists, because from then on every insert
    // into the table is refused, those of the seeding included.
    seed({"include:org.old=4", "include:org.mine=2"});
    publish("proxy_ru", "org.new\norg.mine\n");
    // A second connection to the same file plants the trigger and closes at the end of the
    // statement. It makes the storing fail inside the database, after the list was fetched.
    SQLite::Database(container->read(dbProvider)->path().toStdString(), SQLite::OPEN_READWRITE)
        .exec("CREATE TRIGGER refuse BEFORE INSERT ON app_proxy_entries BEGIN SELECT RAISE(ABORT, 'write refused'); END");
    // Only an ErrorObject is turned into text, so a raw database exception would escape and fail
    // the test.
    auto caught = [](QCoro::Task<bool> work) -> QCoro::Task<QString> {
        try {
            co_await work;
        } catch (const ErrorObject& e) {
            co_return e.toString();
        }
        co_return QString();
    };
    EXPECT_TRUE(run(caught(member(In)->applyAutoSelection())).contains(QStringLiteral("write refused")));
    // A successful apply would have removed org.old, which is not on the new list. Finding it here
    // shows that no part of the change was kept.
    EXPECT_EQ(rows(), (QStringList{"include:org.mine=2", "include:org.old=4"})) << "rolled back whole";
    EXPECT_FALSE(container->read(Preferences::autoAppsSelectionRegion).has_value());
}

TEST_F(PerAppProxyNotifierTest, ApplyingAListStoresItAndRemembersRegionAndTime) {
    setPref(ConfigOptions::region, Region::ru);
    seed({"include:org.old=4", "include:org.mine=2"});
    publish("proxy_ru", "org.new\norg.mine\n");
    EXPECT_TRUE(run(member(In)->applyAutoSelection()));
    // The new list replaces the automatic bit and leaves the user's own: org.old (4) is no longer
    // listed and goes, org.mine goes from 2 to 6, and org.new arrives with 4.
    EXPECT_EQ(rows(), (QStringList{"include:org.mine=6", "include:org.new=4"}));
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::optional<Region>(Region::ru));
    ASSERT_TRUE(container->read(Preferences::autoAppsSelectionLastUpdate).has_value());
    // The stored time is compared with a margin of five seconds, since the clock moves on between
    // the apply and this check.
    EXPECT_LE(container->read(Preferences::autoAppsSelectionLastUpdate)->secsTo(QDateTime::currentDateTime()), 5);
    EXPECT_TRUE(toasts->successes.isEmpty() && toasts->errors.isEmpty() && toasts->infos.isEmpty()) << "no notice on success";
}

TEST_F(PerAppProxyNotifierTest, FailedFetchesTellTheUserAndChangeNothing) {
    // A case says how the server answers and which notices and log line must follow. The log texts
    // differ, so a line left by an earlier case cannot satisfy a later one.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList infos, errors;
        QString log;
    };
    // A 404 is taken as a region without a list and gives an information notice; the other answers
    // give an error. The 204 shows that a success status is not enough when it brings no list.
    const std::vector<Case> cases{
        {"404 is a region without a list", [this] { publish("proxy_tr", "missing", 404); },
         {"Auto selection not found, region \"tr\""}, {}, "Auto selection region not found. region : tr"},
        {"500 fails", [this] { publish("proxy_tr", "broken", 500); }, {}, {"Auto selection failed"}, "Failed to fetch auto selection"},
        {"a 204 answer is no list", [this] { publish("proxy_tr", "", 204); }, {}, {"Auto selection failed"},
         "Auto selection failed. status code : 204"},
    };
    setPref(ConfigOptions::region, Region::tr);
    seed({"include:org.a=4"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts->infos.clear();
        toasts->errors.clear();
        c.arrange();
        EXPECT_FALSE(run(member(In)->applyAutoSelection()));
        EXPECT_EQ(toasts->infos, c.infos);
        EXPECT_EQ(toasts->errors, c.errors);
        EXPECT_TRUE(logs.messages(QStringLiteral("AutoSelectionRepositoryImpl")).contains(c.log));
        EXPECT_EQ(rows(), QStringList{"include:org.a=4"});
        EXPECT_FALSE(container->read(Preferences::autoAppsSelectionRegion).has_value());
    }
}

TEST_F(PerAppProxyNotifierTest, AnAddressWhereNothingListensIsAFailure) {
    // The repository is built by hand, outside the container, so that its address can point to a
    // port where no server runs.
    AutoSelectionRepositoryImpl::Deps deps;
    deps.http = http;
    deps.baseAddress = QStringLiteral("http://127.0.0.1:%1/lists/").arg(test::freeLoopbackPort());
    deps.listMode = [] { return std::optional<AppProxyMode>(In); };
    deps.region = [] { return Region::ir; };
    AutoSelectionRepositoryImpl repo(deps);
    // Called without arguments, it takes the list and the region from the two callbacks above.
    const auto [names, result] = run(repo.getByAppProxyMode());
    EXPECT_EQ(result, AutoSelectionResult::failure);
    EXPECT_FALSE(names.has_value());
    EXPECT_TRUE(logs.messages(QStringLiteral("AutoSelectionRepositoryImpl")).contains(QStringLiteral("Failed to fetch auto selection")));
    deps.listMode = [] { return std::optional<AppProxyMode>(); };
    AutoSelectionRepositoryImpl off(deps);
    EXPECT_EQ(run(off.getByAppProxyMode()).second, AutoSelectionResult::failure) << "no list while the per-app mode is off";
}

// The first part checks the rule by itself with a fixed `now`, the second the refresh that uses it
// with stored preferences and a server.
TEST_F(PerAppProxyNotifierTest, TheListIsFetchedAgainOnlyOnceItsIntervalHasPassed) {
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_FALSE(autoSelectionDue(std::nullopt, std::nullopt, 1.0, now)) << "off";
    // With a region but no recorded update the list is due at once.
    EXPECT_TRUE(autoSelectionDue(Region::ru, std::nullopt, 1.0, now));
    EXPECT_FALSE(autoSelectionDue(Region::ru, now.addSecs(-23 * 3600), 1.0, now));
    // The limit is inclusive: exactly 24 hours is due at an interval of one day, while 23 hours is
    // not.
    EXPECT_TRUE(autoSelectionDue(Region::ru, now.addSecs(-24 * 3600), 1.0, now));
    // The interval may be a fraction of days. Here it is about 2.71 days, or 65 hours, so an
    // update two days old is still fresh.
    EXPECT_FALSE(autoSelectionDue(Region::ru, now.addDays(-2), 1.0 + 12.0 / 7, now));

    setPref(ConfigOptions::region, Region::ru);
    setPref(Preferences::perAppProxyMode, PerAppProxyMode::include);
    setPref(Preferences::autoAppsSelectionRegion, std::optional<Region>(Region::ru));
    setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(now.addSecs(-3600)));
    publish("proxy_ru", "org.fresh\n");
    EXPECT_FALSE(run(refreshAutoSelectionIfDue(container.get())));
    // The server was not asked at all; the decision is made before any request.
    EXPECT_EQ(server.hits("/lists/proxy_ru"), 0u);
    setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(now.addDays(-2)));
    EXPECT_TRUE(run(refreshAutoSelectionIfDue(container.get())));
    EXPECT_EQ(rows(), QStringList{"include:org.fresh=4"});
    // A refresh also renews the time of the last update, which starts the interval again.
    EXPECT_GT(*container->read(Preferences::autoAppsSelectionLastUpdate), now.addSecs(-60));
    setPref(Preferences::perAppProxyMode, PerAppProxyMode::off);
    // The refresh above has just renewed the time, so it is set back again. The list would be due,
    // and only the mode can be the reason for the refusal.
    setPref(Preferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>(now.addDays(-2)));
    EXPECT_FALSE(run(refreshAutoSelectionIfDue(container.get()))) << "no list while the per-app mode is off";
}

}  // namespace
}  // namespace zarvo
