// The periodic updater of remote profiles on a hand-moved clock, against the real repository.

#include "features/profile/notifier/foreground_profiles_update_notifier.h"

#include "support/log_capture.h"
#include "core/preferences/preferences.h"
#include "features/profile/profile_test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

// Each test starts with five remote profiles and a local one, aged relative to the scheduler's
// clock. Creating the updater is left to observe(), so a test can first set the intro flag, the
// stored stamp or a route. Time moves through the scheduler while downloads really run against the
// loopback server, which is why tests advance the clock for timers but wait for the event loop to
// see a run end.
class ProfilesUpdateWorkerTest : public test::ProfileStackTest {
protected:
    void SetUp() override {
        ProfileStackTest::SetUp();
        for (const char* path : {"/due", "/not-due", "/no-interval", "/disabled"})
            server.serve(path, test::fixture(QStringLiteral("plain_links.txt")));
        // "/failing" answers 404.
        const QDateTime now = wallNow();
        // A profile is due once its age reaches its interval: Failing is 8 h old with 1 h and Due
        // 7 h old with 6 h, so both are due, while NotDue at 5 h of 6 h is not. NoInterval and
        // Disabled are older still, yet a normal run must pass them by.
        storeRemote("Failing", "/failing", now.addSecs(-8 * 3600), 1);
        storeRemote("Due", "/due", now.addSecs(-7 * 3600), 6);
        storeRemote("NotDue", "/not-due", now.addSecs(-5 * 3600), 6);
        storeRemote("NoInterval", "/no-interval", now.addSecs(-9 * 3600), std::nullopt);
        UserOverride off;
        off.isAutoUpdateDisable = true;
        storeRemote("Disabled", "/disabled", now.addSecs(-10 * 3600), std::nullopt, off);
        // The local profile is the active one and three days old, so neither age nor being active
        // may get it downloaded.
        auto local = db::ProfileEntriesCompanion::insert(QStringLiteral("local"), ProfileType::local, true,
                                                         QStringLiteral("Local"), now.addDays(-3));
        ASSERT_TRUE(dataSource()->insert(local).has_value());
    }

    // Reads the scheduler's clock, not the system's, so the value stands still until a test
    // advances it.
    QDateTime wallNow() const { return QDateTime::fromMSecsSinceEpoch(scheduler.wallClockMs()); }

    void storeRemote(const char* name, const char* path, const QDateTime& lastUpdate, std::optional<int> hours,
               std::optional<UserOverride> user = std::nullopt) {
        RemoteProfileEntity p;
        // The id is the name in lower case, so "NotDue" is stored as "notdue", the form the log
        // lines use.
        p.id = QString::fromLatin1(name).toLower();
        p.name = QString::fromLatin1(name);
        p.url = server.url(QString::fromLatin1(path));
        p.lastUpdate = lastUpdate;
        // Without hours the options stay unset, which is how a profile has no update interval.
        if (hours) p.options = ProfileOptions{std::chrono::hours(*hours)};
        p.userOverride = std::move(user);
        // Written straight to the data source, so nothing is downloaded and the server's hit
        // counts start at zero.
        ASSERT_TRUE(dataSource()->insert(toInsertEntry(ProfileEntity(p))).has_value());
    }

    void completeIntro() { ASSERT_TRUE(container->notifier(Preferences::introCompleted)->update(true)); }

    // Observes the updater, which creates it, as the app's root view does.
    void observe() {
        // Keeping the subscription in a member keeps the updater observed until the test ends.
        _observed = container->listen(foregroundProfilesUpdateNotifierProvider, [](const auto&, const auto&) {});
    }
    std::shared_ptr<ForegroundProfilesUpdateNotifier> worker() {
        return container->notifier(foregroundProfilesUpdateNotifierProvider);
    }
    // Waits until the run under way (if any) has ended.
    void awaitRun() {
        // The limit is 30 s of real time, as the downloads are real. It returns at once when no
        // run is under way; the events drained afterwards let results of the run arrive before the
        // test checks them.
        ASSERT_TRUE(test::waitUntil([&] { return !worker()->scheduler()->running(); }, 30s));
        test::drainEvents();
    }
    // Reads the preference that holds the time of the last check; nullopt means none was ever
    // written.
    std::optional<QString> stamp() const {
        const auto value = store->get(QStringLiteral("profiles_update_check"));
        if (!value) return std::nullopt;
        return std::get<QString>(*value);
    }
    // hits() counts request targets by prefix. That is exact here because none of these paths
    // begins with another.
    std::map<std::string, std::size_t> hits() {
        std::map<std::string, std::size_t> out;
        for (const char* path : {"/failing", "/due", "/not-due", "/no-interval", "/disabled"}) out[path] = server.hits(path);
        return out;
    }

private:
    state::Subscription _observed;
};

TEST_F(ProfilesUpdateWorkerTest, TheFirstRunUpdatesTheDueProfilesAtOnceAndGoesOnAfterAFailure) {
    // The intro is completed before the updater is created, so its first run starts without
    // further prompting.
    completeIntro();
    test::LogCapture logs;
    observe();
    awaitRun();
    EXPECT_EQ(hits(), (std::map<std::string, std::size_t>{
                          {"/failing", 1}, {"/due", 1}, {"/not-due", 0}, {"/no-interval", 0}, {"/disabled", 0}}));
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to update \"Failing\"")});
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("\"Due\" updated successfully")});
    // The state holds a single outcome. After this run it is the success of Due, although Failing
    // was tried too.
    EXPECT_EQ(container->read(foregroundProfilesUpdateNotifierProvider),
              state::AsyncValue<ProfileUpdateOutcome>::data({QStringLiteral("Due"), true}));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("running, previous run: [null]")));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("skipping profile [notdue] update. last successful update: [")));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("error updating profile [failing]")));
    ASSERT_TRUE(stamp().has_value());
    // The clock has not been advanced, so the stamp must equal it to the millisecond.
    EXPECT_EQ(QDateTime::fromString(*stamp(), Qt::ISODateWithMs), wallNow());
    // The updated profile is stored anew; the failed one is kept as it was.
    for (const auto& p : profiles()) {
        if (p.id() == QStringLiteral("due")) {
            // The old value was 7 h back, so a minute of slack still tells a fresh update from an
            // untouched row.
            EXPECT_GT(p.lastUpdate(), wallNow().addSecs(-60));
        }
        if (p.id() == QStringLiteral("failing")) {
            EXPECT_EQ(p.lastUpdate(), wallNow().addSecs(-8 * 3600));
        }
    }
}

TEST_F(ProfilesUpdateWorkerTest, ARestartSoonAfterTheLastRunWaitsForTheGap) {
    // Pretends that the last check was 600 s ago, which is inside the gap between runs.
    ASSERT_TRUE(store->set(QStringLiteral("profiles_update_check"),
                                             wallNow().addSecs(-600).toString(Qt::ISODateWithMs)).has_value());
    completeIntro();
    test::LogCapture logs;
    observe();
    awaitRun();
    EXPECT_TRUE(logs.anyContains(QStringLiteral("too soon! previous run: [")));
    EXPECT_EQ(server.raw().count(), 0u);
    // The skipped run writes its own time too, replacing the stamp from 600 s ago.
    EXPECT_EQ(stamp(), wallNow().toString(Qt::ISODateWithMs));
    // No profile was tried, so there is no outcome yet and the state is still loading.
    EXPECT_TRUE(container->read(foregroundProfilesUpdateNotifierProvider).isLoading());

    // The next run comes 900 s after the skipped one, not 300 s after it to fill up the gap:
    // nothing happens at 899 s, and one second more starts it.
    scheduler.advance(899s);
    EXPECT_FALSE(worker()->scheduler()->running());
    scheduler.advance(1s);
    awaitRun();
    EXPECT_EQ(hits()["/due"], 1u);
    EXPECT_EQ(hits()["/failing"], 1u);
    // A quarter of an hour later this profile is about 5 h 15 min old, still short of its 6 h.
    EXPECT_EQ(hits()["/not-due"], 0u);
}

TEST_F(ProfilesUpdateWorkerTest, ATriggerUpdatesEveryRemoteProfileAtOnce) {
    completeIntro();
    observe();
    awaitRun();
    // Started after the first run, so the forced line can come only from the trigger.
    test::LogCapture logs;
    worker()->trigger();
    awaitRun();
    EXPECT_TRUE(logs.anyContains(QStringLiteral("[FORCED] running, previous run: [")));
    // The first run asked for /failing and /due once each. The forced run asks once for each of
    // the five, ignoring intervals, the disabled flag and the gap since the last run.
    EXPECT_EQ(hits(), (std::map<std::string, std::size_t>{
                          {"/failing", 2}, {"/due", 2}, {"/not-due", 1}, {"/no-interval", 1}, {"/disabled", 1}}));
    // Failing fails in both runs, giving 2 errors. Due succeeds in the first run and four profiles
    // in the second, giving 1 + 4 = 5 successes.
    EXPECT_EQ(toasts->errors.size(), 2);
    EXPECT_EQ(toasts->successes.size(), 5);
    // The local profile is never downloaded.
    for (const auto& p : profiles())
        if (p.isLocal()) {
            EXPECT_EQ(p.lastUpdate(), wallNow().addDays(-3));
        }
}

TEST_F(ProfilesUpdateWorkerTest, NothingRunsBeforeTheIntroIsCompleted) {
    test::LogCapture logs;
    observe();
    // Even a forced run is refused while the intro is open, and two hours of timer time start
    // nothing either.
    worker()->trigger();
    scheduler.advance(2h);
    test::drainEvents();
    EXPECT_FALSE(worker()->scheduler()->started());
    EXPECT_EQ(server.raw().count(), 0u);
    EXPECT_FALSE(stamp().has_value());
    EXPECT_TRUE(logs.anyContains(QStringLiteral("intro in process, skipping")));

    // The updater reacts to the preference itself; it is neither observed again nor triggered.
    completeIntro();
    test::drainEvents();
    EXPECT_TRUE(logs.anyContains(QStringLiteral("intro done, starting")));
    awaitRun();
    EXPECT_EQ(hits()["/due"], 1u);
    EXPECT_TRUE(stamp().has_value());
}

// A subscription that sends a byte now and then never runs into the per-step limit: the run is
// given up at its time limit, and its download with it.
TEST_F(ProfilesUpdateWorkerTest, ARunGivenUpAtItsTimeLimitStopsItsDownload) {
    // Replaces the route from SetUp: status 200, no extra headers, not stalled but trickling. One
    // byte every 20 ms up to 400 bytes makes 8 s.
    server.serve("/due", test::SubscriptionServer::Route{200, {}, "vless://x", false, true});
    completeIntro();
    observe();
    // Waits until the request has reached the server, so the time limit strikes in the middle of
    // the download.
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/due") == 1; }));
    // The stamp is written when a run ends, so its absence shows that this one is still going.
    ASSERT_FALSE(stamp().has_value());
    // 300 s is the run's time limit. The scheduler jumps there at once while the server has sent
    // only a little of the body.
    scheduler.advance(300s);
    EXPECT_FALSE(worker()->scheduler()->running());
    // The trickle would go on for 8 s; the run ends (and is stamped) long before.
    EXPECT_TRUE(test::waitUntil([&] { return stamp().has_value(); }, 3s)) << "the given-up run went on";
    test::drainEvents();
    EXPECT_EQ(toasts->successes, QStringList());
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Failed to update \"Failing\"")}) << "a given-up download is no failure";
    // The partly written download must not stay behind in the profile folder's temporary file.
    EXPECT_FALSE(QFile::exists(paths().tempFile(QStringLiteral("due")).value()));
}

}  // namespace
}  // namespace zarvo
