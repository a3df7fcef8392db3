// The details page's state holder: the configuration reduced to what the user edits, and saves
// against the stand-in core that never lose the profile's own content.

#include "features/profile/details/profile_config_text.h"
#include "features/profile/details/profile_details_notifier.h"

#include "features/profile/profile_test_env.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Json = nlohmann::ordered_json;

// Both texts are plain literals, and the reduced one is compared character for character, so its
// key order and spacing count as much as its content.
struct ReductionCase {
    const char* name;
    const char* input;
    const char* reduced;  // nullptr: refused
};

TEST(ProfileConfigReduction, KeepsTheOutboundsThatCarryTrafficAndTheEndpoints) {
    // Only the two top-level keys survive, which is why the dns section of the first row is gone
    // too. In that row four outbounds go in and only the vless one comes out. The space after the
    // outbounds key and the one before the closing brace belong to the expected form.
    const ReductionCase cases[] = {
        {"groups and direct dropped, no endpoints",
         R"({"outbounds":[{"type":"selector","tag":"select"},{"type":"urltest","tag":"auto"},)"
         R"({"type":"direct","tag":"direct"},{"type":"vless","tag":"a","server":"h"}],"dns":{"x":1}})",
         R"({"outbounds": [{"type":"vless","tag":"a","server":"h"}],"endpoints":[] })"},
        {"no type, dns and block dropped; a reserved tag whatever the type",
         R"({"outbounds":[{"tag":"untyped"},{"type":"dns","tag":"d"},{"type":"block","tag":"b"},)"
         R"({"type":"vless","tag":"direct-fragment"},{"type":"trojan","tag":"bypass"},{"type":"trojan","tag":"t"},7]})",
         R"({"outbounds": [{"type":"trojan","tag":"t"}],"endpoints":[] })"},
        {"endpoints kept as they are, null endpoints empty",
         R"({"outbounds":[],"endpoints":[{"type":"wireguard","tag":"wg"}]})",
         R"({"outbounds": [],"endpoints":[{"type":"wireguard","tag":"wg"}] })"},
        {"null endpoints", R"({"outbounds":[{"type":"ssh"}],"endpoints":null})",
         R"({"outbounds": [{"type":"ssh"}],"endpoints":[] })"},
        {"no outbounds at all", R"({"route":{}})", R"({"outbounds": [],"endpoints":[] })"},
        {"outbounds not a list", R"({"outbounds":{"type":"vless"}})", R"({"outbounds": [],"endpoints":[] })"},
        {"not JSON", "vless://abc@host:443#x", nullptr},
        {"empty text", "", nullptr},
        {"a list", R"([{"type":"vless"}])", nullptr},
        {"endpoints of another kind", R"({"outbounds":[],"endpoints":"wg"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reduced = reduceProfileConfig(QString::fromUtf8(c.input));
        // A refused row has no text to compare, so it has to leave the loop before the comparison
        // reads the null pointer.
        if (!c.reduced) {
            EXPECT_FALSE(reduced.has_value());
            continue;
        }
        // The fatal check guards the dereference below. It ends the whole test, so the rows after
        // a failing one are not tried.
        ASSERT_TRUE(reduced.has_value()) << reduced.error().toStdString();
        EXPECT_EQ(reduced->toStdString(), c.reduced);
    }
}

// The order of the outbounds matters: the two the user edits sit at positions 1 and 3, between
// entries that the reduction hides. In the shown text the same two are at 0 and 1.
const char* const kStored = R"({
  "log": {"level": "warn"},
  "dns": {"servers": [{"tag": "remote", "address": "tls://1.1.1.1"}]},
  "inbounds": [{"type": "tun", "tag": "tun-in"}],
  "outbounds": [
    {"type": "selector", "tag": "select", "outbounds": ["a", "b"]},
    {"type": "vless", "tag": "a", "server": "a.example.net"},
    {"type": "direct", "tag": "direct"},
    {"type": "trojan", "tag": "b", "server": "b.example.net"},
    {"type": "block", "tag": "block"}
  ],
  "route": {"final": "select"}
})";

// An outbound without a tag gives an empty string instead of an exception, so the list keeps one
// entry for each outbound, in order. The document is const and must have the outbounds key,
// because operator[] cannot add it here.
QStringList tagsOf(const Json& document) {
    QStringList tags;
    for (const auto& o : document["outbounds"]) tags << QString::fromStdString(o.value("tag", ""));
    return tags;
}

TEST(ProfileConfigMerge, WritesTheEditedOutboundsIntoTheirSlotsAndKeepsEverythingElse) {
    const Json stored = Json::parse(kStored);
    struct Case {
        const char* name;
        const char* edited;
        // Positions 1 and 3 are the slots to fill. With three edited outbounds, a2 takes slot 1, c
        // takes slot 3, and d, having no slot of its own, follows c and stays ahead of block. With
        // one, b takes slot 1 and slot 3 disappears.
        QStringList tags;
    } cases[] = {
        {"one edited, one new", R"({"outbounds":[{"type":"vless","tag":"a2"},{"type":"ssh","tag":"c"},{"type":"tuic","tag":"d"}],"endpoints":[]})",
         {"select", "a2", "direct", "c", "d", "block"}},
        {"one removed", R"({"outbounds":[{"type":"trojan","tag":"b"}],"endpoints":[]})", {"select", "b", "direct", "block"}},
        {"all removed", R"({"outbounds":[],"endpoints":[{"type":"wireguard","tag":"wg"}]})", {"select", "direct", "block"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = mergeEditedProfileConfig(QString::fromUtf8(kStored), QString::fromUtf8(c.edited));
        ASSERT_TRUE(merged.has_value()) << merged.error().toStdString();
        const Json out = Json::parse(merged->toStdString());
        EXPECT_EQ(tagsOf(out), c.tags);
        for (const char* kept : {"log", "dns", "inbounds", "route"}) EXPECT_EQ(out[kept], stored[kept]) << kept;
        // The stored text has no endpoints, so the list can only come from the edit, and an empty
        // list is written as well.
        EXPECT_EQ(out["endpoints"], Json::parse(c.edited)["endpoints"]);
    }
    // The stored text must itself be a JSON object to merge into; a valid edit does not make up
    // for a link in its place.
    EXPECT_FALSE(mergeEditedProfileConfig(QStringLiteral("vless://x"), QStringLiteral("{}")).has_value());
}

// Each test starts with one stored local profile whose details have finished loading, and with a
// subscription on them that lasts until the test ends.
class ProfileDetailsTest : public test::ProfileStackTest {
protected:
    // The order is fixed: the profile must be stored before its id is known, and the id picks the
    // provider to listen to. Waiting for the future last means a value exists when a test first
    // calls current(). A fatal failure here keeps the test body from running.
    void SetUp() override {
        ProfileStackTest::SetUp();
        ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(kStored))).has_value());
        const auto list = profiles();
        ASSERT_EQ(list.size(), 1u);
        id = list.front().id();
        storedBefore = profileFile(id);
        watching = container->listen(provider(), [](const auto&, const auto&) {});
        ASSERT_TRUE(test::awaitTask(state::future(*container, provider())).has_value());
    }
    // The subscription is released first, while everything the base class set up is still in
    // place.
    void TearDown() override {
        watching = {};
        ProfileStackTest::TearDown();
    }
    const state::AsyncNotifierProvider<ProfileDetailsNotifier>& provider() { return profileDetailsNotifierProvider(id); }
    std::shared_ptr<ProfileDetailsNotifier> notifier() { return container->notifier(provider()); }
    // Returns a copy, so a state kept by a test does not follow later edits. requireValue needs a
    // loaded value, which SetUp has waited for.
    ProfileDetailsState current() { return container->read(provider()).requireValue(); }
    Json storedNow() { return Json::parse(profileFile(id).toStdString()); }
    // The shown text with the first outbound's server changed.
    QString withServer(const char* server) {
        // Works from the text shown now, so earlier edits are carried along. Index 0 here is the
        // outbound tagged a, which is at index 1 in the stored file.
        Json shown = Json::parse(current().configContent.toStdString());
        shown["outbounds"][0]["server"] = server;
        return QString::fromStdString(shown.dump(2));
    }

    QString id;
    // The file as it was after the profile was added, not kStored itself, so a comparison with it
    // shows only what a save changed.
    QByteArray storedBefore;
    state::Subscription watching;
};

TEST_F(ProfileDetailsTest, LoadsTheReducedConfigurationOfTheCore) {
    const auto state = current();
    EXPECT_FALSE(state.loadingState);
    EXPECT_FALSE(state.isDetailsChanged);
    const Json shown = Json::parse(state.configContent.toStdString());
    EXPECT_EQ(tagsOf(shown), (QStringList{"a", "b"}));
    EXPECT_EQ(shown["endpoints"], Json::array());
    // The space after the colon is the reduction's own layout. A dump of the parsed JSON would not
    // give it, so this shows that the text arrives unformatted.
    EXPECT_TRUE(state.configContent.startsWith(QStringLiteral("{\"outbounds\": [")));

    // The hash follows the four fields.
    EXPECT_EQ(qHash(state), qHash(ProfileDetailsState(state)));
    // Each variant differs from the loaded state in exactly one field. The two flags were checked
    // to be false above, so setting either one to true is a real change.
    for (auto changed : {ProfileDetailsState{true, state.profile, state.configContent, false},
                         ProfileDetailsState{false, state.profile.copyWith({.name = QStringLiteral("x")}), state.configContent, false},
                         ProfileDetailsState{false, state.profile, state.configContent + QLatin1Char(' '), false},
                         ProfileDetailsState{false, state.profile, state.configContent, true}})
        EXPECT_NE(qHash(state), qHash(changed)) << changed.toString().toStdString();
}

TEST_F(ProfileDetailsTest, SavingOnlyTheNameLeavesTheStoredConfigurationAsItIs) {
    UserOverride renamed;
    renamed.name = QStringLiteral("Renamed");
    notifier()->setUserOverride(renamed);
    EXPECT_TRUE(current().isDetailsChanged);
    EXPECT_TRUE(run(notifier()->save()));
    // Bytes are compared, not parsed JSON, so even writing the same configuration in another
    // layout would fail here.
    EXPECT_EQ(profileFile(id), storedBefore);
    EXPECT_EQ(profiles().front().userOverride()->name, QStringLiteral("Renamed"));
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Profile updated successfully")});
    // A successful save resets loadingState but leaves this flag set, so it cannot be read as a
    // sign of unsaved edits.
    EXPECT_TRUE(current().isDetailsChanged);
    EXPECT_FALSE(current().loadingState);
}

TEST_F(ProfileDetailsTest, SavingAnEditedOutboundKeepsTheOtherSections) {
    const Json before = Json::parse(storedBefore.toStdString());
    notifier()->setContent(withServer("edited.example.net"));
    EXPECT_TRUE(run(notifier()->save()));
    const Json after = storedNow();
    for (const char* kept : {"log", "dns", "inbounds", "route"}) EXPECT_EQ(after[kept], before[kept]) << kept;
    EXPECT_EQ(tagsOf(after), tagsOf(before));
    // The edit was made at index 0 of the shown list and lands at index 1 of the file, behind the
    // selector, which must stay untouched.
    EXPECT_EQ(after["outbounds"][1]["server"], "edited.example.net");
    EXPECT_EQ(after["outbounds"][0], before["outbounds"][0]);
}

TEST_F(ProfileDetailsTest, AFailedSaveKeepsTheEditsAndShowsTheAlert) {
    // Two outbounds with one tag: the core refuses the configuration.
    Json shown = Json::parse(current().configContent.toStdString());
    // The second outbound, b, becomes another a. The text is still valid JSON and merges, so the
    // refusal comes only when the configuration is checked.
    shown["outbounds"][1]["tag"] = "a";
    const QString edited = QString::fromStdString(shown.dump(2));
    notifier()->setContent(edited);
    EXPECT_FALSE(run(notifier()->save()));
    EXPECT_EQ(profileFile(id), storedBefore);
    ASSERT_EQ(alerts->alerts.size(), 1);
    EXPECT_EQ(alerts->alerts.front().type, QStringLiteral("Failed to update \"") + profiles().front().name() + u'"');
    EXPECT_TRUE(toasts->successes.isEmpty());
    const auto state = current();
    // The rejected text stays in the state, so the user can correct it and save again.
    EXPECT_EQ(state.configContent, edited);
    EXPECT_TRUE(state.isDetailsChanged);
    EXPECT_FALSE(state.loadingState);
}

TEST_F(ProfileDetailsTest, SavingAProfileThatWasDeletedMeanwhileShowsTheAlert) {
    // The profile is deleted through the repository while the notifier still holds its loaded
    // state, so the edit is accepted and only the save fails.
    ASSERT_TRUE(run(repository()->deleteById(id, true)).has_value());
    notifier()->setContent(withServer("late.example.net"));
    EXPECT_FALSE(run(notifier()->save()));
    ASSERT_EQ(alerts->alerts.size(), 1);
    // The failed save must not bring the deleted profile back.
    EXPECT_TRUE(profiles().empty());
    EXPECT_FALSE(current().loadingState);
}

TEST_F(ProfileDetailsTest, EditsMadeWhileASaveRunsAreKept) {
    notifier()->setContent(withServer("first.example.net"));
    // The save is started but not awaited. It has already set loadingState when the call returns,
    // which is what lets the next save see that one is running.
    auto saving = notifier()->save();
    EXPECT_TRUE(current().loadingState);
    // A second save while one runs answers false at once.
    EXPECT_FALSE(run(notifier()->save()));
    const QString typed = withServer("second.example.net");
    // An edit during the save replaces the shown text at once, and the end of the save must not
    // put the older text back.
    notifier()->setContent(typed);
    EXPECT_TRUE(run(std::move(saving)));
    const auto state = current();
    EXPECT_EQ(state.configContent, typed);
    EXPECT_TRUE(state.isDetailsChanged);
    EXPECT_FALSE(state.loadingState);
    // The save stored what was shown when it began.
    EXPECT_EQ(storedNow()["outbounds"][1]["server"], "first.example.net");
}

TEST_F(ProfileDetailsTest, AProfileThatIsGoneEndsInNotFound) {
    const auto& missing = profileDetailsNotifierProvider(QStringLiteral("no-such-profile"));
    auto sub = container->listen(missing, [](const auto&, const auto&) {});
    // Loading runs on its own, so the test waits for the error to show up before it reads the
    // value.
    test::waitUntil([&] { return container->read(missing).hasError(); });
    const auto value = container->read(missing);
    ASSERT_TRUE(value.hasError());
    EXPECT_EQ(ErrorObject(*value.errorOrNull()).toString(), ErrorObject(ProfileFailure::notFound()).toString());
    // Edits before a value exists change nothing.
    container->notifier(missing)->setContent(QStringLiteral("{}"));
    EXPECT_TRUE(container->read(missing).hasError());
}

}  // namespace
}  // namespace zarvo
