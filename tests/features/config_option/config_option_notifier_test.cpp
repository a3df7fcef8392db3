// The option notifier: option changes reaching a running stand-in core, and the options' export,
// import and reset.

#include "features/settings/notifier/config_option_notifier.h"

#include "core/exchange/recording_exchange.h"
#include "core/localization/translations_provider.h"
#include "features/connection/connection_test_env.h"
#include "features/connection/notifier/config_option_applier.h"
#include "features/connection/notifier/service_running.h"
#include "features/settings/data/config_options.h"

namespace zarvo {
namespace {

using namespace std::chrono_literals;
using Options = settings::ConfigOptions;
using test::waitUntil;

// The logger name the tests filter by, so that equal texts from other loggers are not counted.
const QString kNotifier = QStringLiteral("ConfigOptionNotifier");

// Adds the option notifier and the applier to a full connection stack. Tests change options
// through the container and judge the result by three things: the document the core reports, the
// log counts and the connection status.
class ConfigOptionNotifierTest : public test::ConnectionStackTest {
protected:
    void SetUp() override {
        ConnectionStackTest::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function. Without this
        // check the lines below would go on with a container that may not have been built.
        if (HasFatalFailure()) return;
        _keep = container->listen(configOptionNotifierProvider, [](const auto&, const auto&) {});
        // The connection's side of the options: a running core follows them.
        _keepApplier = container->listen(configOptionApplierProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
        // Later tests compare toasts with their English texts, so the translations must be loaded
        // first.
        ASSERT_TRUE(test::awaitTask(state::future(*container, translationsProvider)).has_value());
    }
    std::vector<state::Override> moreOverrides() override {
        // The container expects the interface types, hence the casts. The fixture keeps the
        // concrete objects, through which tests set contents and answers.
        return {clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard)),
                filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker))};
    }
    std::shared_ptr<ConfigOptionNotifier> options() { return container->notifier(configOptionNotifierProvider); }
    // The restarts of the running core for a changed option (the connection logs each), and those
    // it logs as a change of the active profile.
    int reconnects() { return logs.count(QStringLiteral("ConnectionNotifier"), QStringLiteral("options changed, reconnecting")); }
    int profileReconnects() {
        return logs.count(QStringLiteral("ConnectionNotifier"), QStringLiteral("active profile changed, reconnecting"));
    }
    // Asks the core itself, so a match proves that the options arrived and were not merely stored
    // on this side.
    nlohmann::json coreDocument() { return core({{"cmd", "options"}})["options"]; }
    void setMixedPort(int port) { ASSERT_TRUE(container->notifier(Options::mixedPort)->update(port)); }
    void connect() {
        ASSERT_TRUE(test::awaitDone(connection()->toggleConnection()));
        ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    }
    // Lets a restart run its course: the status passes through its steps back to connected.
    void settle() {
        // The condition is never true, so this just runs the event loop for 250 ms of real time. A
        // restart needs that time to begin: without it, the check below could be met by the
        // connected status from before the restart.
        waitUntil([] { return false; }, 250ms);
        ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    }
    // A task that does not finish in time counts as false.
    bool awaitBool(QCoro::Task<bool> task) { return test::awaitTask(std::move(task)).value_or(false); }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();

private:
    state::Subscription _keep;
    state::Subscription _keepApplier;
};

TEST_F(ConfigOptionNotifierTest, AChangeWhileConnectedReachesTheCoreOnceAndABurstEndsWithItsLastDocument) {
    addProfile(QStringLiteral("Alpha"));
    // Disconnected: nothing happens.
    setMixedPort(20001);
    // Lets any queued reaction run, so that a wrong one would show up before the connection is
    // made.
    test::drainEvents();
    EXPECT_TRUE(options()->state().isData());

    connect();
    settle();
    // Connecting may log lines of its own, so the counts are taken as a baseline and only the
    // differences are checked.
    const int first = reconnects();
    const int profileFirst = profileReconnects();
    // The port set while disconnected was not lost: it is part of the document sent on connecting.
    EXPECT_EQ(coreDocument().value("mixed-port", 0), 20001);

    setMixedPort(20002);
    // Wait for the new port first, then for the status, and count last; counting earlier could
    // miss a restart still under way.
    ASSERT_TRUE(waitUntil([&] { return coreDocument().value("mixed-port", 0) == 20002; }));
    settle();
    EXPECT_EQ(reconnects(), first + 1);

    // Within the gap: nothing yet, then the latest document once, when it has passed.
    scheduler.advance(50ms);
    // The manual clock stands 50 ms after the last apply, and the real time spent in settle() does
    // not move it. All three changes therefore fall inside the gap.
    setMixedPort(20003);
    setMixedPort(20004);
    setMixedPort(20005);
    test::drainEvents();
    EXPECT_EQ(reconnects(), first + 1);
    // Now 110 ms in all, past the gap. Only 20005 may arrive, and one further restart for three
    // updates shows that the first two were dropped.
    scheduler.advance(60ms);
    ASSERT_TRUE(waitUntil([&] { return coreDocument().value("mixed-port", 0) == 20005; }));
    settle();
    EXPECT_EQ(reconnects(), first + 2);

    // Still within the gap: away and back to the document the core has is nothing to apply.
    setMixedPort(20006);
    setMixedPort(20005);
    // Long enough for anything still pending to be applied. The count stays the same because the
    // document is again the one with 20005, which the core already has.
    scheduler.advance(200ms);
    settle();
    EXPECT_EQ(reconnects(), first + 2);
    EXPECT_TRUE(container->read(serviceRunningProvider));
    // The profile stayed the same throughout.
    EXPECT_EQ(profileReconnects(), profileFirst);
}

TEST_F(ConfigOptionNotifierTest, SwitchingToVpnReconnectsAndEndsConnectedWithTheTun) {
    addProfile(QStringLiteral("Alpha"));
    connect();
    // The fallback is the opposite of the expected value, so a document without the key fails
    // here. The check after the switch falls back to false for the same reason.
    EXPECT_EQ(coreDocument().value("enable-tun", true), false);
    ASSERT_TRUE(container->notifier(Options::serviceMode)->update(ServiceMode::tun));
    ASSERT_TRUE(waitUntil([&] { return logs.contains(kNotifier, QStringLiteral("tun option changed, reconnecting")); }));
    // Being connected is not enough, since that was true before the switch too; the status and the
    // tun setting have to hold in the same poll.
    ASSERT_TRUE(waitUntil([&] {
        const auto s = connectionState();
        return s.isData() && *s.valueOrNull() == ConnectionStatus::connected() && coreDocument().value("enable-tun", false);
    }));
    EXPECT_TRUE(container->read(serviceRunningProvider));
    // Counted after the connection has settled, so a second reconnect for the same switch would be
    // seen.
    EXPECT_EQ(logs.count(kNotifier, QStringLiteral("tun option changed, reconnecting")), 1);
}

TEST_F(ConfigOptionNotifierTest, ExportsWithAndWithoutThePrivateValues) {
    // One private value at the top level and one nested, so the anonymous export is checked at
    // both depths.
    ASSERT_TRUE(container->notifier(Options::lanSharingPassword)->update(QStringLiteral("secret")));
    ASSERT_TRUE(container->notifier(Options::unblockerWarpLicenseKey)->update(QStringLiteral("key")));
    const auto anonymous = options()->exportJson(true);
    const auto complete = options()->exportJson(false);
    ASSERT_TRUE(anonymous && complete);
    // The ordered type keeps the keys as they were written; the plain one would sort them.
    const auto a = nlohmann::ordered_json::parse(anonymous->toStdString());
    const auto c = nlohmann::ordered_json::parse(complete->toStdString());
    EXPECT_FALSE(a.contains("lan-sharing-password"));
    // The object stays, emptied of its private key. The other layer's warp object also carries
    // values that are not private, so there only the missing key is checked.
    EXPECT_EQ(a["extra-security"]["warp"], nlohmann::ordered_json::object());
    EXPECT_FALSE(a["unblocker"]["warp"].contains("license-key"));
    EXPECT_EQ(c["lan-sharing-password"], "secret");
    EXPECT_EQ(c["unblocker"]["warp"]["license-key"], "key");
    // In the complete export an unset key is written as an empty string and not left out.
    EXPECT_EQ(c["extra-security"]["warp"]["license-key"], "");
    // Indent 2, keys in the document's order.
    EXPECT_TRUE(complete->startsWith(QStringLiteral("{\n  \"region\": ")));

    ASSERT_TRUE(awaitBool(options()->exportJsonClipboard()));
    // Exporting to the clipboard takes no argument and gives the version without private values.
    EXPECT_EQ(clipboard->content, anonymous);
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Added to clipboard successfully"));
    // The .txt name is turned down, while the .json name is accepted, even in a folder this test
    // has not made. That file holds the complete export because false is passed.
    picker->savePath = home.file(QStringLiteral("options.txt"));
    EXPECT_FALSE(awaitBool(options()->exportJsonFile(false)));
    picker->savePath = home.file(QStringLiteral("out/options.json"));
    ASSERT_TRUE(awaitBool(options()->exportJsonFile(false)));
    QFile file(*picker->savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), *complete);
    clipboard->refuse = true;
    EXPECT_FALSE(awaitBool(options()->exportJsonClipboard()));
    // Comparing the whole list shows that the successful exports before it raised no message of
    // this kind.
    EXPECT_EQ(toasts->infos, QStringList{QStringLiteral("Content too large. Use export file instead")});
}

// Every exported option comes back: change each away from its default, export, reset, import.
TEST_F(ConfigOptionNotifierTest, EveryExportedOptionImportsBack) {
    // The two psiphon regions use different spellings on purpose: "AT" is a country code and
    // "canada" a name. Both have to be understood, as the checks on the enum values below confirm.
    const QString changed = QStringLiteral(R"({
      "region": "cn", "balancer-strategy": "round-robin", "use-xray-core-when-possible": true, "log-level": "debug",
      "resolve-destination": true, "ipv6-mode": "prefer_ipv6", "remote-dns-address": "tcp://9.9.9.9",
      "remote-dns-domain-strategy": "ipv4_only", "direct-dns-address": "1.0.0.1", "direct-dns-domain-strategy": "prefer_ipv6",
      "mixed-port": 20100, "tproxy-port": 20101, "direct-port": 20102, "redirect-port": 20103,
      "enable-mixed-port": false, "enable-tproxy-port": true, "enable-direct-port": true, "enable-redirect-port": true,
      "tun-implementation": "system", "mtu": 1400, "strict-route": false, "connection-test-url": "https://example.com/x",
      "url-test-interval": 300, "clash-api-port": 20104, "allow-connection-from-lan": true, "lan-sharing-password": "pw",
      "tls-tricks": {"enable-fragment": true, "fragment-size": "5-9", "fragment-sleep": "1-2", "mixed-sni-case": true,
                     "enable-padding": true, "padding-size": "3-4"},
      "extra-security": {"warp": {"license-key": "k1"}, "psiphon": {"region": "AT", "conduit-pairing-id": "c1"}, "profile": {"id": "p1"}},
      "unblocker": {"warp": {"license-key": "k2", "clean-ip": "1.2.3.4", "clean-port": 2408, "noise": "1-3", "noise-size": "10-20",
                             "noise-delay": "5-6", "noise-mode": "m6"},
                    "psiphon": {"region": "canada", "conduit-pairing-id": "c2"}, "profile": {"id": "p2"}}
    })");
    const auto report = options()->importJson(changed);
    ASSERT_TRUE(report.has_value()) << report.error().toStdString();
    // A misspelt or unreadable entry would be skipped and keep its default, and the round trip
    // would then pass without testing it.
    EXPECT_EQ(report->skipped, 0);
    const auto exported = options()->exportJson(false);
    ASSERT_TRUE(exported);
    // The snapshot is of the combined options, so the last comparison covers all of their fields
    // in one go.
    const auto before = container->read(Options::singboxConfigOptions);
    EXPECT_EQ(before.extraSecurity.psiphon.region, PsiphonRegion::austria);
    EXPECT_EQ(before.unblocker.psiphon.region, PsiphonRegion::canada);
    EXPECT_EQ(before.mixedPort, 20100);

    options()->resetOption();
    EXPECT_EQ(container->read(Options::mixedPort), 12334);
    // Without this, a reset that did nothing would let the final comparison pass even if the
    // import did nothing either.
    EXPECT_NE(container->read(Options::singboxConfigOptions), before);
    const auto back = options()->importJson(*exported);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->skipped, 0);
    EXPECT_EQ(container->read(Options::singboxConfigOptions), before);
}

TEST_F(ConfigOptionNotifierTest, ImportReportsWhatItDid) {
    // Valid JSON, but a list and not an object; the next text is no JSON at all. Both end in the
    // same message, with nothing imported.
    clipboard->content = QStringLiteral("[1,2]");
    EXPECT_FALSE(awaitBool(options()->importFromClipboard()));
    clipboard->content = QStringLiteral("not json");
    EXPECT_FALSE(awaitBool(options()->importFromClipboard()));
    EXPECT_EQ(toasts->errors, (QStringList{QStringLiteral("Failed to import"), QStringLiteral("Failed to import")}));
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("error importing config options from clipboard")));

    // Two of the four entries count as skipped: text for a port and an unknown log level. The mtu
    // is applied despite them, and chain-status is passed over without being counted, since it is
    // not an exported option.
    clipboard->content = QStringLiteral(R"({"mixed-port": "abc", "mtu": 1300, "log-level": "loud", "chain-status": "unblocker"})");
    ASSERT_TRUE(awaitBool(options()->importFromClipboard()));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Imported, but some entries could not be read and were skipped"));
    EXPECT_TRUE(logs.contains(kNotifier, QStringLiteral("options imported, [2] entries skipped")));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("error updating [mixed-port]: ")));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("error updating [log-level]: ")));
    EXPECT_EQ(container->read(Options::mtu), 1300);
    EXPECT_EQ(container->read(Options::mixedPort), 12334);
    EXPECT_EQ(container->read(Options::chainStatus), ChainStatus::off);  // not an exported option

    QFile file(home.file(QStringLiteral("in.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"extra-security": {"psiphon": {"region": "austria"}}, "mixed-port": 20300})");
    file.close();
    picker->openPath = file.fileName();
    ASSERT_TRUE(awaitBool(options()->importFromJsonFile()));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Imported successfully"));
    EXPECT_EQ(container->read(Options::extraSecurityPsiphonRegion), PsiphonRegion::austria);
    EXPECT_EQ(container->read(Options::mixedPort), 20300);
}

TEST_F(ConfigOptionNotifierTest, AnImportThatOpensLanAccessWithoutAPasswordAsksFirst) {
    // No password: LAN access waits for the user's yes; the rest of the import is applied at once.
    const QString open = QStringLiteral(R"({"allow-connection-from-lan": true, "mtu": 1280})");
    // The answer "no" comes first, then "yes". The reset at the end of each round switches LAN
    // access off again, so the second round really starts from a closed state.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        dialogs->calls.clear();
        dialogs->answers = {yes};
        clipboard->content = open;
        ASSERT_TRUE(awaitBool(options()->importFromClipboard()));
        // Exactly one question, and it does not hold back the rest: the mtu is set whichever
        // answer is given.
        EXPECT_EQ(dialogs->calls, QStringList{QStringLiteral("confirmation")});
        EXPECT_EQ(container->read(Options::mtu), 1280);
        EXPECT_EQ(container->read(Options::allowConnectionFromLan), yes);
        container->notifier(Options::allowConnectionFromLan)->reset();
    }

    // With a password (stored, or in the same import) nothing is asked.
    dialogs->calls.clear();
    // Nothing is stored yet, so the password has to be found in the import itself, whatever order
    // its entries are applied in.
    clipboard->content = QStringLiteral(R"({"allow-connection-from-lan": true, "lan-sharing-password": "pw"})");
    ASSERT_TRUE(awaitBool(options()->importFromClipboard()));
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_TRUE(container->read(Options::allowConnectionFromLan));
}

TEST_F(ConfigOptionNotifierTest, ResetKeepsTheOptionsThatAreNotExported) {
    setMixedPort(20400);
    // The port is exported and goes back to 12334. The chain status and the clash switch are not
    // part of the export, so an import could not bring them back, and the reset leaves them alone.
    ASSERT_TRUE(container->notifier(Options::chainStatus)->update(ChainStatus::unblocker));
    ASSERT_TRUE(container->notifier(Options::enableClashApi)->update(false));
    options()->resetOption();
    EXPECT_EQ(container->read(Options::mixedPort), 12334);
    EXPECT_EQ(container->read(Options::chainStatus), ChainStatus::unblocker);
    EXPECT_FALSE(container->read(Options::enableClashApi));
    // The notifier must still deliver a value after the reset and not be left in an error state.
    ASSERT_TRUE(test::awaitTask(state::future(*container, configOptionNotifierProvider)).has_value());
}

}  // namespace
}  // namespace zarvo
