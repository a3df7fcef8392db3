// The profile list and what the user starts from it: its order, choosing the active profile,
// deleting (with the connection and the chain profiles) and exporting the configuration; and the
// subscription figures a tile shows.

#include "core/localization/translations_loader.h"
#include "core/preferences/config_options.h"
#include "features/profile/model/subscription_figures.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/profile/notifier/profiles_sort_notifier.h"

#include "features/profile/profile_test_env.h"
#include "support/log_capture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Tests name profiles by short labels: add() stores a profile and notes its id under the label,
// byName() reads the current row back through that id. Changes go through the notifiers as in the
// app, while the checks read the repository, the preferences and the recorders of the base
// fixture. Call settle() after adding profiles and before an action that depends on which one is
// active.
class ProfilesOverviewTest : public test::ProfileStackTest {
protected:
    // The active profile is observed throughout, as the app does.
    void SetUp() override {
        ProfileStackTest::SetUp();
        // The base SetUp may have stopped before creating the container, which the next line
        // dereferences.
        if (HasFatalFailure()) return;
        // The callback does nothing; the subscription is there to keep the provider observed for
        // the whole test.
        activeObserved = container->listen(activeProfileProvider, [](const auto&, const auto&) {});
    }
    void TearDown() override {
        // Closed while the container it belongs to still exists; the base TearDown destroys that
        // container.
        activeObserved.close();
        ProfileStackTest::TearDown();
    }
    // Waits until the observed active profile is the stored one, as it is long before a user acts.
    void settle() {
        // A null `value` means the provider holds no data yet, so the wait goes on. An empty
        // optional inside it means no active profile, which matches activeId() returning nullopt
        // when none is stored as active.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto held = container->read(activeProfileProvider);
            const auto* value = held.valueOrNull();
            return value && (*value ? std::optional<QString>((*value)->id()) : std::nullopt) == activeId();
        }));
    }
    // A new local profile; it becomes the only active one.
    ProfileEntity add(const QString& name) {
        QString links = QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt")));
        const auto added = run(repository()->addLocal(links));
        if (!added) throw std::runtime_error("the profile was not added");
        // The new profile is recognised by being the active one, so after add("a") and add("b") it
        // is b that is active. The returned entity is a snapshot: the `a` from the first call
        // still says active() although its row no longer does.
        for (const auto& p : profiles())
            if (p.active()) {
                names[name] = p.id();
                return p;
            }
        throw std::runtime_error("no active profile");
    }
    // Reads the row anew, so active() is up to date, unlike in the entity add() returned. A label
    // that was never added makes at() throw std::out_of_range; one whose profile has been deleted
    // ends in the exception below.
    ProfileEntity byName(const QString& name) {
        for (const auto& p : profiles())
            if (p.id() == names.at(name)) return p;
        throw std::runtime_error("no such profile");
    }
    ProfileResult<void> remove(const ProfileEntity& p) { return run(ProfilesNotifier::deleteProfile(container.get(), p)); }
    std::optional<QString> pref(const PreferenceProvider<std::optional<QString>>& p) { return container->read(p); }
    void setPref(const PreferenceProvider<std::optional<QString>>& p, const QString& id) { container->notifier(p)->update(id); }
    // Reads the stored profiles rather than the observed provider, so it can serve as the
    // reference settle() waits for.
    std::optional<QString> activeId() {
        for (const auto& p : profiles())
            if (p.active()) return p.id();
        return std::nullopt;
    }

    // Maps a test's label to the profile's id. Entries stay after a deletion.
    std::map<QString, QString> names;
    state::Subscription activeObserved;
};

TEST_F(ProfilesOverviewTest, DeletingAnInactiveProfileLeavesTheConnectionAndPointsTheChainAtTheActiveOne) {
    const auto a = add("a");
    const auto b = add("b");
    setPref(ConfigOptions::extraSecurityProfileId, a.id());
    settle();
    // byName() matters here: the snapshot `a` was taken while a was still active, and deleting it
    // would pass on that outdated flag.
    ASSERT_TRUE(remove(byName("a")));
    EXPECT_EQ(reconnector->aborts, 0);
    ASSERT_EQ(profiles().size(), 1u);
    EXPECT_EQ(activeId(), b.id());
    EXPECT_EQ(pref(ConfigOptions::extraSecurityProfileId), b.id());
    // Only the setting that named the deleted profile moves to b; one that was unset stays unset.
    EXPECT_EQ(pref(ConfigOptions::unblockerProfileId), std::nullopt);
    EXPECT_FALSE(QFile::exists(paths().file(a.id()).value()));
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Profile deleted successfully")});
}

TEST_F(ProfilesOverviewTest, DeletingTheActiveProfileDisconnectsFirstAndTheRemainingOneBecomesActive) {
    const auto a = add("a");
    const auto b = add("b");
    // Names the profile about to be deleted, so this setting has to move to a, the one that
    // remains and becomes active.
    setPref(ConfigOptions::unblockerProfileId, b.id());
    setPref(ConfigOptions::extraSecurityProfileId, a.id());  // another profile: left alone
    settle();
    ASSERT_TRUE(remove(byName("b")));
    // Exactly one abort, against none when an inactive profile is deleted.
    EXPECT_EQ(reconnector->aborts, 1);
    EXPECT_EQ(activeId(), a.id());
    EXPECT_EQ(pref(ConfigOptions::unblockerProfileId), a.id());
    EXPECT_EQ(pref(ConfigOptions::extraSecurityProfileId), a.id());
}

TEST_F(ProfilesOverviewTest, DeletingTheLastProfileUnsetsTheChainAndLeavesNoProfile) {
    auto anyObserved = container->listen(hasAnyProfileProvider, [](const auto&, const auto&) {});
    const auto a = add("a");
    // Waits for the provider to say true first, so that the false expected after the deletion is a
    // real change and not its starting state.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(hasAnyProfileProvider).valueOrNull() &&
                                              *container->read(hasAnyProfileProvider).valueOrNull(); }));
    setPref(ConfigOptions::extraSecurityProfileId, a.id());
    setPref(ConfigOptions::unblockerProfileId, a.id());
    settle();
    // A file that is already gone does not make the deletion fail.
    ASSERT_TRUE(QFile::remove(paths().file(a.id()).value()));
    ASSERT_TRUE(remove(byName("a")));
    EXPECT_TRUE(profiles().empty());
    // With no profile left to point at, both settings are cleared instead of moved.
    EXPECT_EQ(pref(ConfigOptions::extraSecurityProfileId), std::nullopt);
    EXPECT_EQ(pref(ConfigOptions::unblockerProfileId), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return container->read(hasAnyProfileProvider).valueOrNull() &&
                                             !*container->read(hasAnyProfileProvider).valueOrNull(); }));
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST_F(ProfilesOverviewTest, ExportPutsTheGeneratedConfigurationOnTheClipboardOrShowsTheError) {
    const auto a = add("a");
    // A known text on the clipboard shows whether an export wrote to it: it must be replaced on
    // success and must survive a failure.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(run(ProfilesNotifier::exportConfigToClipboard(container.get(), a)));
    // The configuration is generated a second time and compared with the clipboard, so this relies
    // on two generations from the same file giving the same text.
    const auto generated = run(repository()->generateConfig(a.id()));
    ASSERT_TRUE(generated);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *generated);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("outbounds")));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Added to clipboard successfully"));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Without its file the profile can no longer be turned into a configuration, which forces the
    // error path while the row is still stored.
    ASSERT_TRUE(QFile::remove(paths().file(a.id()).value()));
    // Capturing starts after the successful export, so the lines searched below come from the
    // failing one.
    test::LogCapture logs;
    EXPECT_FALSE(run(ProfilesNotifier::exportConfigToClipboard(container.get(), a)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The failure is shown once, and the function also returns it to its caller.
    EXPECT_EQ(toasts->errors.size(), 1);
    EXPECT_TRUE(logs.lines().join('\n').contains(QStringLiteral("error generating config")));
}

TEST_F(ProfilesOverviewTest, TheListFollowsTheSortAndSelectingMakesAProfileActive) {
    const auto a = add("a");
    const auto b = add("b");
    repository();  // loaded, as the start-up does
    std::vector<std::vector<QString>> seen;
    // This subscription keeps the list provider, and the sort it follows, in use until it is
    // closed near the end of the test.
    auto observed = container->listen(profilesNotifierProvider, [&](const auto&, const auto& next) {
        if (const auto* list = next.valueOrNull()) {
            std::vector<QString> ids;
            for (const auto& p : *list) ids.push_back(p.id());
            seen.push_back(ids);
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return container->read(profilesNotifierProvider).isData(); }));
    // The active profile comes first.
    EXPECT_EQ(container->read(profilesNotifierProvider).valueOrNull()->front().id(), b.id());

    ASSERT_TRUE(run(ProfilesNotifier::selectActiveProfile(container.get(), a.id())));
    EXPECT_EQ(activeId(), a.id());
    // The stored change is visible at once through activeId(), but the list reaches its observers
    // later, so its new front is waited for.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = container->read(profilesNotifierProvider);
        return value.valueOrNull() && value.valueOrNull()->front().id() == a.id();
    }));

    // The sort holder: another key keeps the direction; the same key again flips it.
    auto sort = container->notifier(profilesSortNotifierProvider);
    // Starting from (lastUpdate, descending), changing the key gives (name, descending);
    // toggleMode() then leaves the key and turns descending into ascending.
    sort->changeSort(ProfilesSort::name);
    EXPECT_EQ(container->read(profilesSortNotifierProvider), (ProfilesSortState{ProfilesSort::name, SortMode::descending}));
    sort->toggleMode();
    EXPECT_EQ(container->read(profilesSortNotifierProvider), (ProfilesSortState{ProfilesSort::name, SortMode::ascending}));
    // A new sort can make the list load again, so data is awaited before its size is read.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(profilesNotifierProvider).isData(); }));
    EXPECT_EQ(container->read(profilesNotifierProvider).valueOrNull()->size(), 2u);
    // Once nothing observes it, the order starts again from (lastUpdate, descending).
    observed.close();
    // Releasing unobserved providers goes through the scheduler. Several passes let work queued by
    // one pass run in the next, as when the list has to go before the sort it uses.
    for (int i = 0; i < 3; ++i) scheduler.runDue();
    EXPECT_EQ(container->read(profilesSortNotifierProvider), ProfilesSortState{});
}

// The figures texts at their boundaries.
TEST(SubscriptionFiguresTest, TrafficAndRemainingTimeTexts) {
    const auto texts = loadTranslations(AppLocale::en);
    ASSERT_TRUE(texts.has_value());
    // A fixed moment is passed in as the current time, so the expected texts do not depend on when
    // the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());
    constexpr qint64 gib = 1024LL * 1024 * 1024;
    constexpr qint64 hour = 3600;
    struct Case {
        const char* what;
        // Traffic and total are in bytes. The expiry is an offset in seconds from `now`, so zero
        // means expiring at this very moment and a negative value lies in the past.
        qint64 upload, download, total, expireInSecs;
        const char* traffic;
        const char* remaining;
        bool error;
    };
    // Each limit is tried on both sides. A total of 10240 GiB is printed, one byte more becomes ∞.
    // 365 days and 5 hours are cut to 365 whole days, 366 days become ∞, and 10 hours are 0 days
    // without being an error. Used traffic is upload plus download: 6 + 5 = 11 GiB of 10 is out of
    // quota. When both expiry and quota are reached, "Expired" wins.
    const Case cases[] = {
        {"10 TiB is still a size", gib, gib, largestShownTotal, 30 * 24 * hour, "2GiB / 10240GiB", "30 days remaining", false},
        {"a byte more is infinite", gib, gib, largestShownTotal + 1, 30 * 24 * hour, "∞ GiB", "30 days remaining", false},
        {"expired and out of quota", 10 * gib, 0, 10 * gib, -hour, "10GiB / 10GiB", "Expired", true},
        {"expired at this moment", 0, 0, 10 * gib, 0, "0GiB / 10GiB", "Expired", true},
        {"out of quota, not expired", 6 * gib, 5 * gib, 10 * gib, 24 * hour, "11GiB / 10GiB", "Out of quota", true},
        {"366 whole days", 0, 0, gib, 366 * 24 * hour, "0GiB / 1GiB", "∞ days remaining", false},
        {"365 days and some hours", 0, 0, gib, 365 * 24 * hour + 5 * hour, "0GiB / 1GiB", "365 days remaining", false},
        {"ten hours", 0, 0, gib, 10 * hour, "0GiB / 1GiB", "0 days remaining", false},
    };
    for (const auto& c : cases) {
        SubscriptionInfo info{.upload = c.upload, .download = c.download, .total = c.total,
                              .expire = now.addSecs(c.expireInSecs), .webPageUrl = {}, .supportUrl = {}};
        const auto figures = subscriptionFigures(info, **texts, now);
        // The expected text is decoded as UTF-8 because it can contain ∞.
        EXPECT_EQ(figures.traffic, QString::fromUtf8(c.traffic)) << c.what;
        EXPECT_EQ(figures.remaining, QString::fromUtf8(c.remaining)) << c.what;
        EXPECT_EQ(figures.remainingIsError, c.error) << c.what;
    }
    // The spoken label keeps the real total also when the text shows ∞.
    SubscriptionInfo huge{.upload = gib, .download = 0, .total = largestShownTotal * 2, .expire = now.addDays(3), .webPageUrl = {}, .supportUrl = {}};
    // Twice the largest shown total is 2 × 10240 = 20480 GiB, and the label prints that number.
    EXPECT_EQ(subscriptionFigures(huge, **texts, now).trafficLabel, QStringLiteral("1GiB of 20480GiB traffic consumed"));
}

}  // namespace
}  // namespace zarvo
