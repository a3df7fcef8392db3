// The core option preferences: defaults, stored forms, checks, resets, export paths, and the
// option document they make.

#include "features/settings/data/config_options.h"

#include "core/preferences/preferences_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace zarvo {
namespace {

using json = nlohmann::ordered_json;
using settings::ConfigOptions;
using namespace std::chrono_literals;

// Checks the option preferences in both directions: raw values put into the store and read back
// typed, and typed values written and compared in raw form. Changes are then followed into the
// JSON document that singboxConfigOptions builds from the preferences. The tests share the
// container and the store of the base fixture, so a step sees what earlier steps of the same test
// left there. Where a test looks at stored values, it calls restart() between the store and the
// read. Two tests also listen to the document and count how often a new one is delivered.
class ConfigOptionPreferencesTest : public test::PreferencesTest {
protected:
    // Reads the provider anew on each call, so two calls around an update give the state before
    // and after it. The result is a JSON copy that later updates do not touch.
    json document() { return container->read(ConfigOptions::singboxConfigOptions).toJson(); }

    // The value at a dotted path of the document's JSON form.
    static json at(const json& document, const QString& path) {
        // The walk moves a pointer, so only the value found at the end is copied. For
        // "unblocker.warp.clean-port" it goes through two objects and ends on the number.
        const json* node = &document;
        for (const QString& part : path.split(QLatin1Char('.'))) {
            const auto it = node->find(part.toStdString());
            // A missing key gives a marker text and not null, so that a key holding null would
            // still count as present. find() on a value that is no object also returns end(), so a
            // path that runs on past a number or a text gives the marker too.
            if (it == node->end()) return json("<absent>");
            node = &*it;
        }
        return *node;
    }

    // Finds the entry by a linear search and returns a reference into the static list, so callers
    // can use its preference pointer directly.
    const singbox::ExportPath& exportPath(const QString& path) {
        for (const auto& entry : ConfigOptions::preferences)
            if (entry.path == path) return entry;
        // A fatal gtest assertion needs a function returning void, so the failure is only recorded
        // here. The first entry is then returned to have a valid reference, and the test runs on
        // with it although it is already marked as failed.
        ADD_FAILURE() << "no export path " << path.toStdString();
        return ConfigOptions::preferences.front();
    }
};

// Loads an expected text from the options folder of the fixtures. The folder macro has to be a
// string literal, because it is joined to "/options/" at compile time.
std::string fixture(const QString& name) {
    QFile file(QStringLiteral(ZARVO_TEST_FIXTURES "/options/") + name);
    // This does not stop the function. If the file cannot be opened, the text comes back empty and
    // the caller's comparison fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // Trimming drops the newline at the end of the file, which dump() does not write. Without it
    // an equal document would compare as different.
    return file.readAll().trimmed().toStdString();
}

TEST_F(ConfigOptionPreferencesTest, AnEmptyStoreMakesTheDefaultDocument) {
    const json written = document();
    // The comparison is on text, and ordered_json keeps keys in the order of insertion. The
    // fixture therefore fixes the order of the keys and the two-space indent along with the
    // values.
    EXPECT_EQ(written.dump(2), fixture(QStringLiteral("default_document.json")));
    // This key and the next both follow from the service mode, whose default is systemProxy: the
    // system proxy is on and tun is off.
    EXPECT_EQ(written["set-system-proxy"], true);
    EXPECT_EQ(written["enable-tun"], false);
    EXPECT_EQ(written["mixed-port"], 12334);
    EXPECT_EQ(written["chain-status"], "off");
    // The rules are present as an empty object, which is different from null or a missing key.
    EXPECT_EQ(written["route-rule"], json::object());
    // Reading it back gives the same document.
    EXPECT_EQ(SingboxConfigOption::fromJson(written), container->read(ConfigOptions::singboxConfigOptions));
    // Nothing was written to the store by reading.
    EXPECT_TRUE(store->keys().isEmpty());
}

// Reads typed values straight from their providers, without going through the JSON. For
// fragmentPackets and buttonShowStatusIcons there is no other way, as the document does not read
// them.
TEST_F(ConfigOptionPreferencesTest, DefaultsOfThePreferencesOutsideTheDocument) {
    EXPECT_EQ(container->read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    EXPECT_EQ(container->read(ConfigOptions::fragmentPackets), QStringLiteral("tlshello"));
    EXPECT_EQ(container->read(ConfigOptions::buttonShowStatusIcons), false);
    EXPECT_EQ(container->read(ConfigOptions::urlTestInterval), 600s);
    EXPECT_FALSE(container->read(ConfigOptions::hasExperimentalFeatures));
    // possibleValues() is dereferenced without a check here and below, so these preferences have
    // to keep offering a list of choices. The counts change with any entry added to or removed
    // from the lists.
    EXPECT_EQ(container->notifier(ConfigOptions::fragmentPackets)->possibleValues()->size(), 6u);
    EXPECT_EQ(container->notifier(ConfigOptions::remoteDnsAddress)->possibleValues()->size(), 6u);
    const auto urls = *container->notifier(ConfigOptions::connectionTestUrl)->possibleValues();
    // The size is asserted and not just expected, because the next line indexes the list and must
    // not run past its end.
    ASSERT_EQ(urls.size(), 10u);
    // The default URL has to be one of the offered choices. It is the eighth of ten, so reordering
    // the list breaks this line even when the default stays the same.
    EXPECT_EQ(urls[7], container->read(ConfigOptions::connectionTestUrl));
}

TEST_F(ConfigOptionPreferencesTest, StoredFormsReadBackOrFallBackToTheDefault) {
    // The check is kept as a function because the table is built before anything is stored.
    // Reading a preference while building it would give the value of an empty store.
    struct Case {
        QString key;
        StoredValue stored;
        std::function<bool()> holds;
    };
    // The expected value is copied into the inner lambda, since the parameter is gone by the time
    // the check runs. The preference is taken by reference, which works because the rows pass
    // static members of ConfigOptions. The container is looked up through this at the moment of
    // the check, after the restart.
    const auto reads = [this](const auto& preference, auto expected) {
        return [this, &preference, expected] { return container->read(preference) == expected; };
    };
    // The stored spelling can differ from the enumerator: "vpn" reads as tun, while "tun" is
    // unknown and falls back to systemProxy. The type counts too, so the text "90" is no interval
    // and "2080" is no port. Out of range numbers give the default: 59 seconds becomes 600, and
    // 70000 for the clash port becomes 16756. A reversed range such as "30-10" is kept as it
    // stands. The password is stored under a key with underscores, although its export path has
    // hyphens.
    const Case cases[] = {
        {"service-mode", QStringLiteral("vpn"), reads(ConfigOptions::serviceMode, ServiceMode::tun)},
        {"service-mode", QStringLiteral("proxy"), reads(ConfigOptions::serviceMode, ServiceMode::proxy)},
        {"service-mode", QStringLiteral("systemProxy"), reads(ConfigOptions::serviceMode, ServiceMode::systemProxy)},
        {"service-mode", QStringLiteral("tun"), reads(ConfigOptions::serviceMode, ServiceMode::systemProxy)},
        {"balancer-strategy", QStringLiteral("sticky-sessions"), reads(ConfigOptions::balancerStrategy, BalancerStrategy::stickySession)},
        {"balancer-strategy", QStringLiteral("stickySession"), reads(ConfigOptions::balancerStrategy, BalancerStrategy::roundRobin)},
        {"ipv6-mode", QStringLiteral("prefer_ipv6"), reads(ConfigOptions::ipv6Mode, IPv6Mode::prefer)},
        {"ipv6-mode", QStringLiteral("only"), reads(ConfigOptions::ipv6Mode, IPv6Mode::disable)},
        {"remote-dns-domain-strategy", QString(), reads(ConfigOptions::remoteDnsDomainStrategy, DomainStrategy::auto_)},
        {"direct-dns-domain-strategy", QStringLiteral("ipv6_only"), reads(ConfigOptions::directDnsDomainStrategy, DomainStrategy::ipv6Only)},
        {"log-level", QStringLiteral("panic"), reads(ConfigOptions::logLevel, LogLevel::panic)},
        {"log-level", QStringLiteral("WARN"), reads(ConfigOptions::logLevel, LogLevel::warn)},
        {"tun-implementation", QStringLiteral("system"), reads(ConfigOptions::tunImplementation, TunImplementation::system)},
        {"chain-status", QStringLiteral("extraSecurity"), reads(ConfigOptions::chainStatus, ChainStatus::extraSecurity)},
        {"chain-status", QStringLiteral("extra_security"), reads(ConfigOptions::chainStatus, ChainStatus::off)},
        {"unblocker-mode", QStringLiteral("warp"), reads(ConfigOptions::unblockerMode, ChainMode::warp)},
        {"extra-security-psiphon-region", QStringLiteral("austria"), reads(ConfigOptions::extraSecurityPsiphonRegion, PsiphonRegion::austria)},
        {"extra-security-psiphon-region", QStringLiteral("AT"), reads(ConfigOptions::extraSecurityPsiphonRegion, PsiphonRegion::auto_)},
        {"region", QStringLiteral("mars"), reads(ConfigOptions::region, Region::other)},
        {"url-test-interval", qint64(90), reads(ConfigOptions::urlTestInterval, 90s)},
        {"url-test-interval", QStringLiteral("90"), reads(ConfigOptions::urlTestInterval, 600s)},
        {"url-test-interval", qint64(3600), reads(ConfigOptions::urlTestInterval, 3600s)},
        {"url-test-interval", qint64(59), reads(ConfigOptions::urlTestInterval, 600s)},
        {"url-test-interval", qint64(10'000'000'000'000), reads(ConfigOptions::urlTestInterval, 600s)},
        {"url-test-interval", std::numeric_limits<qint64>::min(), reads(ConfigOptions::urlTestInterval, 600s)},
        {"unblocker-warp-noise", QString(), reads(ConfigOptions::unblockerWarpNoise, OptionalRange{})},
        {"tls-fragment-size", QString(), reads(ConfigOptions::tlsFragmentSize, OptionalRange{10, 30})},
        {"tls-fragment-size", QStringLiteral("5"), reads(ConfigOptions::tlsFragmentSize, OptionalRange{5, std::nullopt})},
        {"tls-fragment-size", QStringLiteral("1-2-3"), reads(ConfigOptions::tlsFragmentSize, OptionalRange{10, 30})},
        {"tls-padding-size", QStringLiteral("30-10"), reads(ConfigOptions::tlsPaddingSize, OptionalRange{30, 10})},
        {"mixed-port", QStringLiteral("2080"), reads(ConfigOptions::mixedPort, 12334)},
        {"mixed-port", qint64(0), reads(ConfigOptions::mixedPort, 12334)},
        {"clash-api-port", qint64(70000), reads(ConfigOptions::clashApiPort, 16756)},
        {"unblocker-warp-port", qint64(0), reads(ConfigOptions::unblockerWarpPort, 0)},
        {"unblocker-warp-port", qint64(2408), reads(ConfigOptions::unblockerWarpPort, 2408)},
        {"remote-dns-address", QStringLiteral(" "), reads(ConfigOptions::remoteDnsAddress, QStringLiteral("tcp://8.8.8.8"))},
        {"connection-test-url", QStringLiteral("captive"), reads(ConfigOptions::connectionTestUrl, QStringLiteral("http://captive.apple.com/hotspot-detect.html"))},
        {"extra-security-profile-id", QStringLiteral("p-1"), reads(ConfigOptions::extraSecurityProfileId, std::optional<QString>(QStringLiteral("p-1")))},
        {"lan_sharing_password", QStringLiteral("secret"), reads(ConfigOptions::lanSharingPassword, QStringLiteral("secret"))},
        {"enable-fake-dns", QStringLiteral("true"), reads(ConfigOptions::enableFakeDns, false)},
    };
    for (const auto& c : cases) {
        // Several rows use the same key, and each is to be judged alone, so the store starts empty
        // for every row.
        store->clear();
        put(c.key, c.stored);
        // The value is put into the store behind the back of the preferences. The restart comes
        // before the check so that the read starts from the store and not from a value held from
        // the row before.
        restart();
        EXPECT_TRUE(c.holds()) << c.key.toStdString() << " = " << storedValueText(c.stored).toStdString();
    }
}

// The reverse of the table above: typed values go in through the notifiers, and the store is then
// inspected directly. These forms are what existing stores hold, so changing one would make saved
// settings fall back to defaults.
TEST_F(ConfigOptionPreferencesTest, WritesTheStoredForms) {
    EXPECT_TRUE(container->notifier(ConfigOptions::serviceMode)->update(ServiceMode::tun));
    EXPECT_TRUE(container->notifier(ConfigOptions::chainStatus)->update(ChainStatus::extraSecurity));
    // Regions are stored by name, here "india", while the document uses a short code, as "DE" for
    // a stored "germany".
    EXPECT_TRUE(container->notifier(ConfigOptions::unblockerPsiphonRegion)->update(PsiphonRegion::india));
    EXPECT_TRUE(container->notifier(ConfigOptions::remoteDnsDomainStrategy)->update(DomainStrategy::auto_));
    EXPECT_TRUE(container->notifier(ConfigOptions::ipv6Mode)->update(IPv6Mode::enable));
    EXPECT_TRUE(container->notifier(ConfigOptions::logLevel)->update(LogLevel::trace));
    EXPECT_TRUE(container->notifier(ConfigOptions::urlTestInterval)->update(90s));
    // A range with only a lower end is stored as the bare number "5", with no dash after it.
    EXPECT_TRUE(container->notifier(ConfigOptions::tlsFragmentSleep)->update(OptionalRange{5, std::nullopt}));
    EXPECT_TRUE(container->notifier(ConfigOptions::unblockerWarpNoiseDelay)->update(OptionalRange{}));
    EXPECT_TRUE(container->notifier(ConfigOptions::lanSharingPassword)->update(QStringLiteral("pw")));
    // Integers are spelled as qint64 because a stored value carries its kind. The interval is a
    // count of seconds, so 90s becomes the number 90 and not a text.
    const std::pair<const char*, StoredValue> expected[] = {
        {"service-mode", QStringLiteral("vpn")},
        {"chain-status", QStringLiteral("extraSecurity")},
        {"unblocker-psiphon-region", QStringLiteral("india")},
        {"remote-dns-domain-strategy", QString()},
        {"ipv6-mode", QStringLiteral("prefer_ipv4")},
        {"log-level", QStringLiteral("trace")},
        {"url-test-interval", qint64(90)},
        {"tls-fragment-sleep", QStringLiteral("5")},
        {"unblocker-warp-noise-delay", QString()},
        {"lan_sharing_password", QStringLiteral("pw")},
    };
    for (const auto& [key, stored] : expected)
        EXPECT_EQ(store->get(QString::fromLatin1(key)), stored) << key;
    // What was written reads back the same after a restart.
    restart();
    // These three are read again because their stored form is furthest from the typed value:
    // another word, a range with no ends, and a range with one end.
    EXPECT_EQ(container->read(ConfigOptions::serviceMode), ServiceMode::tun);
    EXPECT_EQ(container->read(ConfigOptions::unblockerWarpNoiseDelay), OptionalRange{});
    // The extra parentheses keep the comma inside the braces from being taken as a separator
    // between macro arguments.
    EXPECT_EQ(container->read(ConfigOptions::tlsFragmentSleep), (OptionalRange{5, std::nullopt}));
}

// Refused values must leave no trace: update() returns false, the preference keeps its value and
// the store gets no entry.
TEST_F(ConfigOptionPreferencesTest, PortsAndTextsAreChecked) {
    // The ports share one value type, so a single loop can cover them. Pointers are used so that
    // the loop works on the providers themselves, not on copies.
    const PreferenceProvider<int>* ports[] = {&ConfigOptions::mixedPort, &ConfigOptions::tproxyPort,
                                              &ConfigOptions::directPort, &ConfigOptions::redirectPort,
                                              &ConfigOptions::clashApiPort, &ConfigOptions::unblockerWarpPort};
    for (const auto* port : ports) {
        auto notifier = container->notifier(*port);
        const int before = container->read(*port);
        // The three refused values lie just below the range, just above it and below zero. The
        // accepted range ends at 65535, which is tried further down.
        EXPECT_FALSE(notifier->update(0)) << notifier->key().toStdString();
        EXPECT_FALSE(notifier->update(65536)) << notifier->key().toStdString();
        EXPECT_FALSE(notifier->update(-80)) << notifier->key().toStdString();
        EXPECT_EQ(container->read(*port), before);
        // Tested before the accepted update, as from then on the store does hold the key.
        EXPECT_FALSE(store->contains(notifier->key()));
        EXPECT_TRUE(notifier->update(65535));
        // The preference is an int, but the store keeps it as a qint64, the same kind the reading
        // table uses for ports.
        EXPECT_EQ(store->get(notifier->key()), StoredValue(qint64(65535)));
    }
    // The clean port's default 0 comes back only through a reset.
    container->notifier(ConfigOptions::unblockerWarpPort)->reset();
    // The loop has left 65535 here and has shown that update(0) is refused. The reset bypasses
    // that check because it goes back to the default instead of writing a value.
    EXPECT_EQ(container->read(ConfigOptions::unblockerWarpPort), 0);
    EXPECT_EQ(document()["unblocker"]["warp"]["clean-port"], 0);

    auto remote = container->notifier(ConfigOptions::remoteDnsAddress);
    // Text made only of spaces and tabs counts as empty and is refused. The check does not ask for
    // an address form, since the plain word "local" is accepted on the next line.
    EXPECT_FALSE(remote->update(QStringLiteral(" \t ")));
    EXPECT_TRUE(remote->update(QStringLiteral("local")));
    auto url = container->notifier(ConfigOptions::connectionTestUrl);
    // The test URL is checked more strictly than the resolver: a bare word is refused here, while
    // a full URL with a numeric host passes.
    EXPECT_FALSE(url->update(QStringLiteral("generate_204")));
    EXPECT_FALSE(url->update(QString()));
    EXPECT_TRUE(url->update(QStringLiteral("https://1.1.1.1")));
    EXPECT_EQ(document()["connection-test-url"], "https://1.1.1.1");
    EXPECT_EQ(document()["remote-dns-address"], "local");
}

TEST_F(ConfigOptionPreferencesTest, TheDirectResolverFollowsTheRegionOnlyAfterAReset) {
    // This read comes before the region changes, so the address has already been worked out under
    // the starting region.
    EXPECT_EQ(document()["direct-dns-address"], "1.1.1.1");
    ASSERT_TRUE(container->notifier(ConfigOptions::region)->update(Region::cn));
    EXPECT_EQ(document()["region"], "cn");
    // A new region alone does not move the address, so a user who switches region keeps the
    // resolver in use until it is reset.
    EXPECT_EQ(document()["direct-dns-address"], "1.1.1.1");
    container->notifier(ConfigOptions::directDnsAddress)->reset();
    EXPECT_EQ(document()["direct-dns-address"], "223.5.5.5");
    // Stored, it stays whatever the region.
    ASSERT_TRUE(container->notifier(ConfigOptions::directDnsAddress)->update(QStringLiteral("udp://1.0.0.1")));
    ASSERT_TRUE(container->notifier(ConfigOptions::region)->update(Region::ru));
    // The region is both changed and reset here, so neither way of moving it may replace an
    // address that was stored explicitly.
    container->notifier(ConfigOptions::region)->reset();
    EXPECT_EQ(document()["direct-dns-address"], "udp://1.0.0.1");
}

// Fixes the exact list of export paths and its order. A preference that is added, renamed or moved
// has to be changed here in the same position.
TEST_F(ConfigOptionPreferencesTest, ExportPathsInOrder) {
    QStringList paths;
    for (const auto& entry : ConfigOptions::preferences) paths << entry.path;
    const QStringList expected{
        "region", "balancer-strategy", "use-xray-core-when-possible", "service-mode", "log-level",
        "resolve-destination", "ipv6-mode", "remote-dns-address", "remote-dns-domain-strategy", "direct-dns-address",
        "direct-dns-domain-strategy", "mixed-port", "tproxy-port", "direct-port", "redirect-port", "enable-mixed-port",
        "enable-tproxy-port", "enable-direct-port", "enable-redirect-port", "tun-implementation", "mtu", "strict-route",
        "connection-test-url", "url-test-interval", "clash-api-port", "allow-connection-from-lan",
        "lan-sharing-password", "tls-tricks.enable-fragment", "tls-tricks.fragment-packets", "tls-tricks.fragment-size",
        "tls-tricks.fragment-sleep", "tls-tricks.mixed-sni-case", "tls-tricks.enable-padding", "tls-tricks.padding-size",
        "extra-security.warp.license-key", "extra-security.psiphon.region", "extra-security.psiphon.conduit-pairing-id",
        "extra-security.profile.id", "unblocker.warp.license-key", "unblocker.warp.clean-ip",
        "unblocker.warp.clean-port", "unblocker.warp.noise", "unblocker.warp.noise-size", "unblocker.warp.noise-mode",
        "unblocker.warp.noise-delay", "unblocker.psiphon.region", "unblocker.psiphon.conduit-pairing-id",
        "unblocker.profile.id",
    };
    EXPECT_EQ(paths, expected);
    // These are full export paths, spelled as in the list above, but in an order of their own: the
    // password comes last. A renamed path has to be renamed in both places, or it would no longer
    // match.
    EXPECT_EQ(ConfigOptions::privatePreferencesKeys,
              (std::vector<QString>{"extra-security.warp.license-key", "unblocker.warp.license-key", "lan-sharing-password"}));
    // Every path but two names a key of the document.
    const json written = document();
    for (const auto& path : paths) {
        // Presence is judged by the marker that at() returns, so a key whose value is false, 0 or
        // an empty object still counts as named.
        const bool named = at(written, path) != json("<absent>");
        // Comparing two booleans tests both directions: the two exceptions must be absent and the
        // other paths must be present. The service mode has no key because it appears as
        // enable-tun and set-system-proxy instead.
        EXPECT_EQ(named, path != "service-mode" && path != "tls-tricks.fragment-packets") << path.toStdString();
    }
}

TEST_F(ConfigOptionPreferencesTest, EachExportPathFeedsItsKeyOfTheDocument) {
    // A value in stored form written through the path's preference, and what the document then
    // holds at that path.
    const std::vector<std::tuple<QString, StoredValue, json>> cases{
        {"region", QStringLiteral("ir"), "ir"},
        {"balancer-strategy", QStringLiteral("consistent-hashing"), "consistent-hashing"},
        {"use-xray-core-when-possible", false, false},
        {"log-level", QStringLiteral("info"), "info"},
        {"resolve-destination", true, true},
        {"ipv6-mode", QStringLiteral("ipv6_only"), "ipv6_only"},
        {"remote-dns-address", QStringLiteral("udp://9.9.9.9"), "udp://9.9.9.9"},
        {"remote-dns-domain-strategy", QStringLiteral("prefer_ipv4"), "prefer_ipv4"},
        {"direct-dns-address", QStringLiteral("local"), "local"},
        {"direct-dns-domain-strategy", QStringLiteral("prefer_ipv6"), "prefer_ipv6"},
        {"mixed-port", qint64(1), 1},
        {"tproxy-port", qint64(2), 2},
        {"direct-port", qint64(3), 3},
        {"redirect-port", qint64(4), 4},
        {"enable-mixed-port", false, false},
        {"enable-tproxy-port", false, false},
        {"enable-direct-port", false, false},
        {"enable-redirect-port", false, false},
        {"tun-implementation", QStringLiteral("mixed"), "mixed"},
        {"mtu", qint64(1400), 1400},
        {"strict-route", false, false},
        {"connection-test-url", QStringLiteral("http://example.com"), "http://example.com"},
        {"url-test-interval", qint64(120), 120},
        {"clash-api-port", qint64(9090), 9090},
        {"allow-connection-from-lan", true, true},
        {"lan-sharing-password", QStringLiteral("pw"), "pw"},
        {"tls-tricks.enable-fragment", true, true},
        {"tls-tricks.fragment-size", QStringLiteral("1-2"), "1-2"},
        {"tls-tricks.fragment-sleep", QStringLiteral("3"), "3"},
        {"tls-tricks.mixed-sni-case", true, true},
        {"tls-tricks.enable-padding", true, true},
        {"tls-tricks.padding-size", QStringLiteral("5-6"), "5-6"},
        {"extra-security.warp.license-key", QStringLiteral("k1"), "k1"},
        {"extra-security.psiphon.region", QStringLiteral("germany"), "DE"},
        {"extra-security.psiphon.conduit-pairing-id", QStringLiteral("c1"), "c1"},
        {"extra-security.profile.id", QStringLiteral("p1"), "p1"},
        {"unblocker.warp.license-key", QStringLiteral("k2"), "k2"},
        {"unblocker.warp.clean-ip", QStringLiteral("162.159.192.1"), "162.159.192.1"},
        {"unblocker.warp.clean-port", qint64(2408), 2408},
        {"unblocker.warp.noise", QString(), ""},
        {"unblocker.warp.noise-size", QStringLiteral("7"), "7"},
        {"unblocker.warp.noise-mode", QStringLiteral("m6"), "m6"},
        {"unblocker.warp.noise-delay", QStringLiteral("8-9"), "8-9"},
        {"unblocker.psiphon.region", QStringLiteral("japan"), "JP"},
        {"unblocker.psiphon.conduit-pairing-id", QStringLiteral("c2"), "c2"},
        {"unblocker.profile.id", QStringLiteral("p2"), "p2"},
    };
    // The two added are service-mode and tls-tricks.fragment-packets, which have no key to look
    // at. The count makes a newly exported preference fail here until it gets a row.
    EXPECT_EQ(cases.size() + 2, ConfigOptions::preferences.size());
    // Declared before the subscription, so the vector is destroyed after it and the callback never
    // writes to a vector that is gone.
    std::vector<SingboxConfigOption> seen;
    auto sub = container->listen(ConfigOptions::singboxConfigOptions,
                                 [&](const auto&, const SingboxConfigOption& next) { seen.push_back(next); });
    // Nothing is cleared between rows, so the changes add up in one document. Each row needs a
    // value other than the current one, or there would be no change to see.
    for (const auto& [path, stored, expected] : cases) {
        const json before = document();
        const auto written = exportPath(path).preference->updateRaw(*container, stored);
        // The message is evaluated only when the assertion fails, so error() is asked for only
        // when there is no value.
        ASSERT_TRUE(written.has_value()) << path.toStdString() << ": " << written.error().toStdString();
        const json after = document();
        EXPECT_EQ(at(after, path), expected) << path.toStdString();
        // Together with the line above, this shows that the write made the difference. A row that
        // repeats a default would pass the first check and fail this one.
        EXPECT_NE(after, before) << path.toStdString();
    }
    // Each change reached the observer as a new document.
    EXPECT_EQ(seen.size(), cases.size());

    // A reset through the path brings the default back.
    exportPath(QStringLiteral("mixed-port")).preference->reset(*container);
    // The table had set this port to 1, so the default can only come from the reset.
    EXPECT_EQ(document()["mixed-port"], 12334);
    // A stored form of the wrong kind is the conversion's error and changes nothing.
    EXPECT_FALSE(exportPath(QStringLiteral("mtu")).preference->updateRaw(*container, QStringLiteral("abc")).has_value());
    // 1400 is the value the table wrote, so the refused text has neither replaced it nor sent it
    // back to the default.
    EXPECT_EQ(document()["mtu"], 1400);
}

TEST_F(ConfigOptionPreferencesTest, PreferencesWithoutExportPathFeedTheDocumentToo) {
    // The lambda returns nothing, as ASSERT_TRUE requires. A failure leaves only the lambda, and
    // the test goes on with the checks after it.
    const auto set = [this](const auto& preference, auto value) {
        ASSERT_TRUE(container->notifier(preference)->update(value));
    };
    set(ConfigOptions::serviceMode, ServiceMode::tun);
    // One preference drives two keys: tun gives true and false, proxy gives false for both, and
    // systemProxy, as in the default document, gives false and true.
    EXPECT_EQ(document()["enable-tun"], true);
    EXPECT_EQ(document()["set-system-proxy"], false);
    set(ConfigOptions::serviceMode, ServiceMode::proxy);
    EXPECT_EQ(document()["enable-tun"], false);
    EXPECT_EQ(document()["set-system-proxy"], false);
    set(ConfigOptions::enableClashApi, false);
    EXPECT_EQ(document()["enable-clash-api"], false);
    set(ConfigOptions::enableFakeDns, true);
    EXPECT_EQ(document()["enable-fake-dns"], true);
    set(ConfigOptions::independentDnsCache, false);
    EXPECT_EQ(document()["independent-dns-cache"], false);
    set(ConfigOptions::chainStatus, ChainStatus::unblocker);
    EXPECT_EQ(document()["chain-status"], "unblocker");
    set(ConfigOptions::extraSecurityMode, ChainMode::profile);
    // Each of the two chains has a mode of its own inside its section, separate from the top-level
    // chain-status that was set before.
    EXPECT_EQ(document()["extra-security"]["mode"], "profile");
    set(ConfigOptions::unblockerMode, ChainMode::warp);
    EXPECT_EQ(document()["unblocker"]["mode"], "warp");
    // Still false after all the changes above, so none of them switches it on as a side effect.
    EXPECT_EQ(document()["execute-config-as-is"], false);
}

TEST_F(ConfigOptionPreferencesTest, TwoPreferencesDoNotFeedTheDocument) {
    int deliveries = 0;
    // Listening builds the document, and with it the preferences it reads. The exists() checks
    // that follow depend on this having happened first.
    auto sub = container->listen(ConfigOptions::singboxConfigOptions, [&](const auto&, const auto&) { ++deliveries; });
    // The document never reads them, so their changes cannot rebuild it.
    EXPECT_FALSE(container->exists(ConfigOptions::fragmentPackets));
    EXPECT_FALSE(container->exists(ConfigOptions::buttonShowStatusIcons));
    // The counterpart to the two checks above: a preference the document does read exists by now,
    // so exists() is not simply false for everything.
    EXPECT_TRUE(container->exists(ConfigOptions::tlsPaddingSize));
    ASSERT_TRUE(container->notifier(ConfigOptions::fragmentPackets)->update(QStringLiteral("1-3")));
    ASSERT_TRUE(container->notifier(ConfigOptions::buttonShowStatusIcons)->update(true));
    // Both updates were accepted, so the zero means that the document does not depend on them, not
    // that nothing changed.
    EXPECT_EQ(deliveries, 0);
    // A change back to the same document is no change for observers.
    ASSERT_TRUE(container->notifier(ConfigOptions::mtu)->update(1400));
    ASSERT_TRUE(container->notifier(ConfigOptions::mtu)->update(9000));
    // One delivery for 1400 and one for 9000. The count is read right after the updates, so the
    // observer has to be told by the time update() returns.
    EXPECT_EQ(deliveries, 2);
    ASSERT_TRUE(container->notifier(ConfigOptions::mtu)->update(9000));
    // Writing 9000 over 9000 is accepted but leaves the document equal, so the count stays at 2.
    EXPECT_EQ(deliveries, 2);
}

}  // namespace
}  // namespace zarvo
