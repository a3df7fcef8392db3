// The holders of the user's profile actions: adding from pasted text or a URL, updating one
// profile, and the active-profile and has-any-profile streams.

#include "features/profile/notifier/profile_stream_providers.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/update_profile_notifier.h"

#include "support/log_capture.h"
#include "features/profile/profile_test_env.h"
#include "features/profile/profile_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using namespace std::chrono_literals;

class ProfileActionsTest : public test::ProfileStackTest {
protected:
    std::shared_ptr<AddProfileNotifier> adder() { return container->notifier(addProfileNotifierProvider); }
    ProfileActionState addState() { return container->read(addProfileNotifierProvider); }
    // Keeps the adder observed, as the add sheet does while it is open.
    state::Subscription observeAdder() {
        return container->listen(addProfileNotifierProvider, [](const auto&, const auto&) {});
    }
    bool finished(const ProfileActionState& s) { return !s.isLoading(); }
};

TEST_F(ProfileActionsTest, PastedLinksTextAndBase64BecomeProfiles) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    auto observed = observeAdder();
    // A link: downloaded; its "name" becomes the user's name for the profile.
    ASSERT_TRUE(test::awaitDone(adder()->addClipboard(server.url(QStringLiteral("/sub?name=From%20Link")))));
    EXPECT_EQ(addState(), ProfileActionState::done());
    // Text: a local profile; Base64 text is stored decoded.
    ASSERT_TRUE(test::awaitDone(adder()->addClipboard(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))));
    ASSERT_TRUE(test::awaitDone(adder()->addClipboard(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.b64"))))));
    const auto list = profiles();
    ASSERT_EQ(list.size(), 3u);
    const auto remote = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.isRemote(); });
    ASSERT_NE(remote, list.end());
    EXPECT_EQ(remote->name(), QStringLiteral("From Link"));
    EXPECT_EQ(remote->userOverride()->name, QStringLiteral("From Link"));
    for (const auto& p : list)
        if (p.isLocal()) {
            EXPECT_EQ(p.name().left(13), QStringLiteral("Amsterdam TLS")) << p.toString().toStdString();
        }
    EXPECT_EQ(toasts->successes, QStringList(3, QStringLiteral("Profile saved successfully")));
    EXPECT_TRUE(alerts->alerts.isEmpty());
}

TEST_F(ProfileActionsTest, AFailedAddIsShownInAnAlertAndKeptAsTheError) {
    server.serve("/html", test::fixture(QStringLiteral("html_page.html")));
    auto observed = observeAdder();
    ASSERT_TRUE(test::awaitDone(adder()->addManual(server.url(QStringLiteral("/html")))));
    const auto state = addState();
    const ProfileFailure* failure = state.failure();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->as<ProfileInvalidConfigFailure>());
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].type, QStringLiteral("Failed to add profile"));
    EXPECT_TRUE(alerts->alerts[0].message->startsWith(QStringLiteral("Invalid configs\n")));
    EXPECT_TRUE(toasts->successes.isEmpty());
    // A new add starts from the error.
    server.serve("/html", test::fixture(QStringLiteral("plain_links.txt")));
    ASSERT_TRUE(test::awaitDone(adder()->addManual(server.url(QStringLiteral("/html")))));
    EXPECT_EQ(addState(), ProfileActionState::done());
}

// Another program held the core's port when the app started: the core was never set up.
class ProfileActionsWithoutCoreTest : public ProfileActionsTest {
protected:
    bool corePortTaken() const override { return true; }
    QString language() const override { return QStringLiteral("ru"); }
};

TEST_F(ProfileActionsWithoutCoreTest, AnAddTellsWhyInTheAppsLanguage) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    auto observed = observeAdder();
    ASSERT_TRUE(test::awaitDone(adder()->addManual(server.url(QStringLiteral("/sub")))));
    const auto ru = test::lookupOf(AppLocale::ru);
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].type, ru(QStringLiteral("pages.profiles.msg.add.failure")));
    EXPECT_EQ(alerts->alerts[0].message,
              ru(QStringLiteral("errors.connectivity.core")) + u'\n' + ru(QStringLiteral("errors.connectivity.corePortTaken")));
    EXPECT_TRUE(profiles().empty());
}

TEST_F(ProfileActionsTest, OneAddAtATimeAndReleasingTheHolderCancelsItsDownloadSilently) {
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    test::LogCapture logs;
    auto observed = observeAdder();
    auto first = adder()->addClipboard(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/slow") == 1; }));
    EXPECT_TRUE(addState().isLoading());
    ASSERT_TRUE(test::awaitDone(adder()->addClipboard(QStringLiteral("trojan://p@a.example.net:443#Second"))));
    EXPECT_TRUE(addState().isLoading());
    EXPECT_TRUE(profiles().empty());
    // The add sheet closes: 60 seconds later the holder goes, and its download with it.
    observed.close();
    scheduler.advance(59s);
    EXPECT_TRUE(container->exists(addProfileNotifierProvider));
    scheduler.advance(1s);
    EXPECT_FALSE(container->exists(addProfileNotifierProvider));
    ASSERT_TRUE(test::awaitDone(std::move(first)));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("disposing")));
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_TRUE(profiles().empty());
}

TEST_F(ProfileActionsTest, TheLoggedUrlHidesCredentialsAndTokens) {
    server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
    test::LogCapture logs;
    auto observed = observeAdder();
    const QString url = QStringLiteral("http://alice:pa55@127.0.0.1:%1/sub?token=s3cr3t").arg(server.raw().port());
    ASSERT_TRUE(test::awaitDone(adder()->addClipboard(url)));
    EXPECT_EQ(addState(), ProfileActionState::done());
    EXPECT_TRUE(logs.anyContains(QStringLiteral("adding profile, url: [http://***@127.0.0.1:%1/sub?token=***]").arg(server.raw().port())));
    for (const QString& line : logs.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3cr3t")) || line.contains(QStringLiteral("pa55"))) << line.toStdString();
    }
}

TEST_F(ProfileActionsTest, UpdatingReconnectsOnlyForTheActiveProfile) {
    server.serve("/a", test::fixture(QStringLiteral("plain_links.txt")));
    server.serve("/b", test::fixture(QStringLiteral("core_config.json")));
    auto repo = repository();
    ASSERT_TRUE(run(repo->upsertRemote(server.url(QStringLiteral("/a")))).has_value());
    ASSERT_TRUE(run(repo->upsertRemote(server.url(QStringLiteral("/b")))).has_value());  // active
    auto list = profiles();
    const RemoteProfileEntity active = *list[0].asRemote();
    const RemoteProfileEntity other = *list[1].asRemote();
    auto keepActive = container->listen(activeProfileProvider, [](const auto&, const auto&) {});

    auto updateOf = [&](const QString& id) { return container->notifier(updateProfileNotifierProvider(id)); };
    ASSERT_TRUE(test::awaitDone(updateOf(other.id)->updateProfile(other)));
    EXPECT_TRUE(reconnector->calls.empty());
    ASSERT_TRUE(test::awaitDone(updateOf(active.id)->updateProfile(active)));
    ASSERT_EQ(reconnector->calls.size(), 1u);
    EXPECT_EQ(reconnector->calls[0]->id(), active.id);
    EXPECT_EQ(toasts->successes, QStringList(2, QStringLiteral("Profile updated successfully")));

    server.serve("/b", test::SubscriptionServer::Route{404, {}, "gone", false});
    ASSERT_TRUE(test::awaitDone(updateOf(active.id)->updateProfile(active)));
    EXPECT_EQ(reconnector->calls.size(), 1u);
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts[0].type, QStringLiteral("Failed to update profile"));
    EXPECT_TRUE(container->read(updateProfileNotifierProvider(active.id)).failure());
    EXPECT_EQ(container->read(updateProfileNotifierProvider(other.id)), ProfileActionState::done());
}

TEST_F(ProfileActionsTest, ActiveProfileAndHasAnyProfileFollowTheTable) {
    std::vector<std::optional<QString>> activeIds;
    std::vector<bool> hasAny;
    auto a = container->listen(
        activeProfileProvider,
        [&](const auto&, const state::AsyncValue<std::optional<ProfileEntity>>& v) {
            if (v.isData()) activeIds.push_back(*v.valueOrNull() ? std::optional((**v.valueOrNull()).id()) : std::nullopt);
        },
        true);
    auto h = container->listen(
        hasAnyProfileProvider,
        [&](const auto&, const state::AsyncValue<bool>& v) {
            if (v.isData()) hasAny.push_back(*v.valueOrNull());
        },
        true);
    EXPECT_EQ(hasAny, std::vector<bool>{false});
    EXPECT_EQ(activeIds, std::vector<std::optional<QString>>{std::nullopt});

    auto repo = repository();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(run(repo->addLocal(QStringLiteral("trojan://p@a%1.example.net:443#P%1").arg(i))).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return activeIds.size() == 3; }));
    const auto list = profiles();
    EXPECT_EQ(activeIds.back(), list.front().id());
    for (const auto& p : list) ASSERT_TRUE(run(repo->deleteById(p.id(), p.active())).has_value());
    ASSERT_TRUE(test::waitUntil([&] { return hasAny.size() == 3; }));
    test::drainEvents();
    EXPECT_EQ(hasAny, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(activeIds.back(), std::nullopt);
}

}  // namespace
}  // namespace zarvo
