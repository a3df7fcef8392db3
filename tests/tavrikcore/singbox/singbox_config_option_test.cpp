// The option document: its JSON form, the strict reader, equality and the text form.

#include "singbox/model/singbox_config_option.h"

#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>

namespace zarvo {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A complete document that the tests below share. It has to agree with sample_document.json, so a
// changed value here needs the same change there. The four inbound ports differ (2080 to 2083), so
// two swapped fields would show. One layer has a WARP key and a profile id and the other has
// neither, which covers both the set and the unset form.
SingboxConfigOption sample() {
    return SingboxConfigOption{
        .region = QStringLiteral("cn"),
        .balancerStrategy = BalancerStrategy::consistentHash,
        .useXrayCoreWhenPossible = false,
        .executeConfigAsIs = false,
        .logLevel = LogLevel::debug,
        .resolveDestination = true,
        .ipv6Mode = IPv6Mode::prefer,
        .remoteDnsAddress = QStringLiteral("https://1.1.1.1/dns-query"),
        .remoteDnsDomainStrategy = DomainStrategy::ipv4Only,
        .directDnsAddress = QStringLiteral("223.5.5.5"),
        .directDnsDomainStrategy = DomainStrategy::auto_,
        .mixedPort = 2080,
        .tproxyPort = 2081,
        .directPort = 2082,
        .redirectPort = 2083,
        .enableMixedPort = true,
        .enableTproxyPort = false,
        .enableDirectPort = true,
        .enableRedirectPort = false,
        .tunImplementation = TunImplementation::system,
        .mtu = 1500,
        .strictRoute = false,
        .tunInterfaceName = QStringLiteral("tavrik-tun"),
        .connectionTestUrl = QStringLiteral("http://example.com/ok"),
        .urlTestInterval = 90s,
        .enableClashApi = true,
        .clashApiPort = 9090,
        .enableTun = true,
        .setSystemProxy = false,
        .allowConnectionFromLan = true,
        .lanSharingPassword = QStringLiteral("p@ss wörd"),
        .enableFakeDns = true,
        .independentDnsCache = false,
        .routeRule = ReadOnlyJsonMap(json::parse(R"({"rules":[{"list_order":2,"enabled":true,"name":"lan",
            "outbound":"direct","domain_suffix":[".lan"]}]})")),
        .tlsTricks = {.enableFragment = true,
                      .fragmentSize = {10, 30},
                      .fragmentSleep = {2, std::nullopt},
                      .mixedSniCase = true,
                      .enablePadding = false,
                      .paddingSize = {}},
        .chainStatus = ChainStatus::unblocker,
        .extraSecurity = {.mode = ChainMode::profile,
                          .warp = {.licenseKey = QStringLiteral("es-key")},
                          .psiphon = {.region = PsiphonRegion::austria, .conduitPairingId = QStringLiteral("pair-1")},
                          .profile = {.id = QStringLiteral("p-1")}},
        .unblocker = {.mode = ChainMode::warp,
                      .warp = {.licenseKey = {},
                               .cleanIp = QStringLiteral("auto"),
                               .cleanPort = 0,
                               .noise = {1, 3},
                               .noiseSize = {10, 30},
                               .noiseDelay = {},
                               .noiseMode = QStringLiteral("m4")},
                      .psiphon = {.region = PsiphonRegion::auto_, .conduitPairingId = {}},
                      .profile = {.id = std::nullopt}},
    };
}

// EXPECT is used because ASSERT cannot return from a function with a result. A file that does not
// open is recorded as a failure and the caller gets an empty text. Trimming removes the final line
// break of the file, which dump() does not write.
std::string fixture(const QString& name) {
    QFile file(QStringLiteral(ZARVO_TEST_FIXTURES "/options/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll().trimmed().toStdString();
}

// The JSON value at a dotted path ("tls-tricks.padding-size").
json& at(json& document, const std::string& path) {
    // Walks down one key per round. For "tls-tricks.padding-size" the first dot is at 10, giving
    // "tls-tricks"; the next round starts at 11, finds no dot and takes the rest.
    json* node = &document;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        // Without a further dot the length is huge, and substr() cuts it at the end of the text.
        // The operator adds a null entry for an absent key, so a mistyped path creates a new key
        // instead of failing.
        node = &(*node)[path.substr(start, dot - start)];
        // The reference points into the caller's document, so it must not be used after that
        // document is gone.
        if (dot == std::string::npos) return *node;
        start = dot + 1;
    }
}

// Starts from a fresh sample on each call, so cases cannot affect each other. A path that is not
// in the document is added, which the "unknown-key" case relies on.
json withValue(const std::string& path, json value) {
    json document = sample().toJson();
    at(document, path) = std::move(value);
    return document;
}

// Removes one key and leaves its siblings alone. The last dot separates parent and key:
// "unblocker.warp.noise-mode" erases "noise-mode" from the object at "unblocker.warp". A path
// without a dot is erased from the document itself.
json without(const std::string& path) {
    json document = sample().toJson();
    const auto dot = path.rfind('.');
    json& parent = dot == std::string::npos ? document : at(document, path.substr(0, dot));
    // Erasing an absent key does nothing, so a mistyped path would leave a complete document, and
    // the refusal expected by the caller would not come.
    parent.erase(dot == std::string::npos ? path : path.substr(dot + 1));
    return document;
}

TEST(SingboxConfigOptionTest, WritesEveryKeyInTheFixedOrder) {
    // Comparing the text and not the values also checks the order of the keys, because
    // ordered_json keeps them as they were inserted.
    EXPECT_EQ(sample().toJson().dump(2), fixture(QStringLiteral("sample_document.json")));
    // Only top-level keys count here. The route rule, the TLS tricks and the two chain layers are
    // one key each, whatever they contain.
    EXPECT_EQ(sample().toJson().size(), 38u);
    // The core receives the plain encoding: no indentation, same order.
    EXPECT_EQ(sample().toJson().dump(), json::parse(fixture(QStringLiteral("sample_document.json"))).dump());
}

TEST(SingboxConfigOptionTest, ReadsBackEqual) {
    const auto read = SingboxConfigOption::fromJson(sample().toJson());
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    EXPECT_EQ(*read, sample());
    // Equal documents must also give equal hashes, or they would not be found again in an
    // unordered container.
    EXPECT_EQ(read->hash(), sample().hash());
    // Both profile ids absent: null twice, and still equal after the round trip.
    auto noIds = sample();
    // The id in the unblocker layer is already absent in the sample, so this reset makes both
    // absent.
    noIds.extraSecurity.profile.id.reset();
    const json written = noIds.toJson();
    // An absent id is written as null and the key is kept. The reader insists on the key, so
    // leaving it out would make the document unreadable.
    EXPECT_TRUE(written["extra-security"]["profile"]["id"].is_null());
    EXPECT_TRUE(written["unblocker"]["profile"]["id"].is_null());
    EXPECT_EQ(SingboxConfigOption::fromJson(written), noIds);
}

TEST(SingboxConfigOptionTest, WritesWholeSecondsAndDocumentTexts) {
    auto option = sample();
    // The document holds whole seconds: 90.5 s is written as 90 and comes back as 90 s. Writing
    // and reading is therefore not lossless for such an interval.
    option.urlTestInterval = 90500ms;
    option.ipv6Mode = IPv6Mode::disable;
    option.chainStatus = ChainStatus::extraSecurity;
    option.remoteDnsDomainStrategy = DomainStrategy::auto_;
    // A range with only an upper bound does not survive either: its text is "30", and the reader
    // takes a single number as the lower bound.
    option.tlsTricks.fragmentSize = {std::nullopt, 30};
    const json written = option.toJson();
    EXPECT_EQ(written["url-test-interval"], 90);
    EXPECT_EQ(written["ipv6-mode"], "ipv4_only");
    EXPECT_EQ(written["chain-status"], "extra_security");
    EXPECT_EQ(written["remote-dns-domain-strategy"], "");
    // Only an upper bound: the same text as a lower bound, read back as one.
    EXPECT_EQ(written["tls-tricks"]["fragment-size"], "30");
    const auto read = SingboxConfigOption::fromJson(written);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->urlTestInterval, 90s);
    EXPECT_EQ(read->tlsTricks.fragmentSize, (OptionalRange{30, std::nullopt}));
}

TEST(SingboxConfigOptionTest, ReadsValuesLeniently) {
    struct Case {
        std::string path;
        json value;
        // A check on the one field the case is about, given the document as it was read.
        std::function<bool(const SingboxConfigOption&)> holds;
    };
    // Leniency is about the form of a value, not its type. Fractions are cut off, not rounded:
    // 12334.9 becomes 12334. A range may hold spaces and hexadecimal numbers, so "0x10" is 16.
    // Negative numbers, unknown regions and unknown keys do not stop the reader.
    const Case cases[] = {
        {"remote-dns-domain-strategy", "", [](auto& o) { return o.remoteDnsDomainStrategy == DomainStrategy::auto_; }},
        {"extra-security.psiphon.region", "AT", [](auto& o) { return o.extraSecurity.psiphon.region == PsiphonRegion::austria; }},
        {"url-test-interval", 90.5, [](auto& o) { return o.urlTestInterval == 90s; }},
        {"mixed-port", 12334.9, [](auto& o) { return o.mixedPort == 12334; }},
        {"mtu", -1, [](auto& o) { return o.mtu == -1; }},
        {"tls-tricks.padding-size", "", [](auto& o) { return o.tlsTricks.paddingSize == OptionalRange{}; }},
        {"tls-tricks.fragment-size", " 10 - 30 ", [](auto& o) { return o.tlsTricks.fragmentSize == OptionalRange{10, 30}; }},
        {"unblocker.warp.noise", "0x10", [](auto& o) { return o.unblocker.warp.noise == OptionalRange{16, std::nullopt}; }},
        {"region", "mars", [](auto& o) { return o.region == QStringLiteral("mars"); }},
        {"route-rule", json::object(), [](auto& o) { return o.routeRule.json().empty(); }},
        {"unknown-key", "ignored", [](auto& o) { return o == sample(); }},
        {"extra-security.profile.id", nullptr, [](auto& o) { return !o.extraSecurity.profile.id; }},
    };
    for (const auto& c : cases) {
        const auto read = SingboxConfigOption::fromJson(withValue(c.path, c.value));
        // The reader's message is printed with the path, so that a refused case can be told from
        // the others in the loop.
        ASSERT_TRUE(read.has_value()) << c.path << ": " << read.error().toStdString();
        EXPECT_TRUE(c.holds(*read)) << c.path;
    }
}

// One wrong entry is enough to refuse the whole document. The message names the entry by its full
// dotted path, also for keys three levels deep.
TEST(SingboxConfigOptionTest, RefusesMissingKeysWrongTypesAndUnknownTexts) {
    struct Case {
        json document;
        // Only a part of the message is compared, so the wording around it may change.
        std::string messagePart;
    };
    // Each row breaks one thing in a valid document, except the last, which is no object at all. A
    // null counts as a wrong type, not as a missing key. The interval limit is tried on both sides
    // of zero, and 1e300 passes as a number but does not fit an integer. Enumeration texts must
    // match exactly, so value names such as "extraSecurity" and other letter cases such as "WARN"
    // are refused.
    const Case cases[] = {
        {without("region"), "\"region\" is missing"},
        {without("tls-tricks.padding-size"), "\"tls-tricks.padding-size\" is missing"},
        {without("unblocker.warp.noise-mode"), "\"unblocker.warp.noise-mode\" is missing"},
        {without("extra-security.profile.id"), "\"extra-security.profile.id\" is missing"},
        {withValue("mixed-port", "12334"), "\"mixed-port\" must be a number"},
        {withValue("enable-tun", "true"), "\"enable-tun\" must be a boolean"},
        {withValue("remote-dns-address", 1), "\"remote-dns-address\" must be a string"},
        {withValue("route-rule", json::array()), "\"route-rule\" must be a JSON object"},
        {withValue("tls-tricks", "on"), "\"tls-tricks\" must be a JSON object"},
        {withValue("unblocker.warp", nullptr), "\"unblocker.warp\" must be a JSON object"},
        {withValue("extra-security.profile.id", 5), "\"extra-security.profile.id\" must be a string or null"},
        {withValue("url-test-interval", "600"), "\"url-test-interval\" must be a number"},
        {withValue("url-test-interval", 10'000'000'000'000), "\"url-test-interval\" is out of the interval range"},
        {withValue("url-test-interval", -10'000'000'000'000), "\"url-test-interval\" is out of the interval range"},
        {withValue("clash-api-port", 1e300), "\"clash-api-port\" is out of the integer range"},
        {withValue("remote-dns-domain-strategy", "auto"), "\"remote-dns-domain-strategy\" holds \"auto\""},
        {withValue("extra-security.psiphon.region", "at"), "\"extra-security.psiphon.region\" holds \"at\""},
        {withValue("ipv6-mode", "disable"), "\"ipv6-mode\" holds \"disable\""},
        {withValue("chain-status", "extraSecurity"), "\"chain-status\" holds \"extraSecurity\""},
        {withValue("tun-implementation", "GVISOR"), "\"tun-implementation\" holds \"GVISOR\""},
        {withValue("log-level", "WARN"), "\"log-level\" holds \"WARN\""},
        {withValue("balancer-strategy", nullptr), "\"balancer-strategy\" must be a string"},
        {withValue("unblocker.mode", "none"), "\"unblocker.mode\" holds \"none\""},
        {withValue("tls-tricks.fragment-size", "1-2-3"), "Invalid range: 1-2-3"},
        {withValue("tls-tricks.fragment-sleep", "-5"), "\"tls-tricks.fragment-sleep\" is no range"},
        {withValue("unblocker.warp.noise-size", "a-b"), "\"unblocker.warp.noise-size\" is no range"},
        {json::array(), "must be a JSON object"},
    };
    for (const auto& c : cases) {
        const auto read = SingboxConfigOption::fromJson(c.document);
        // Stops the test if a document was accepted, because error() may only be read when there
        // is one.
        ASSERT_FALSE(read.has_value()) << c.messagePart;
        EXPECT_NE(read.error().toStdString().find(c.messagePart), std::string::npos)
            << "expected \"" << c.messagePart << "\" in: " << read.error().toStdString();
    }
}

TEST(SingboxConfigOptionTest, EqualityLooksInsideTheRouteRule) {
    auto other = sample();
    other.routeRule = ReadOnlyJsonMap(json::parse(R"({"rules":[{"list_order":2,"enabled":true,"name":"lan",
        "outbound":"block","domain_suffix":[".lan"]}]})"));
    // Only the outbound deep inside the rule differs, "block" against "direct", so the comparison
    // has to go down into the list.
    EXPECT_NE(other, sample());
    // The same rule with its keys in another order is the same map.
    other.routeRule = ReadOnlyJsonMap(json::parse(R"({"rules":[{"name":"lan","enabled":true,"list_order":2,
        "domain_suffix":[".lan"],"outbound":"direct"}]})"));
    EXPECT_EQ(other, sample());
    // The hash must ignore the order of the keys just as equality does, or equal options could
    // land in different places of a hash table.
    EXPECT_EQ(other.hash(), sample().hash());
    // Lists keep their order.
    other.routeRule = ReadOnlyJsonMap(json::parse(R"({"rules":[{"domain_suffix":[".a",".b"]}]})"));
    // Copied before the rule is replaced, so the two options differ in nothing but the order of
    // the two suffixes.
    auto swapped = other;
    swapped.routeRule = ReadOnlyJsonMap(json::parse(R"({"rules":[{"domain_suffix":[".b",".a"]}]})"));
    EXPECT_NE(other, swapped);
    const std::unordered_set<SingboxConfigOption> set{sample(), sample(), other};
    // Three options go in, but the two samples are equal and are kept once.
    EXPECT_EQ(set.size(), 2u);
}

// The paths are taken from the written document and not from a fixed list, so a newly written key
// is tested without further work here. If its value cannot be changed by the general rules below,
// it needs an entry in the replacement table.
TEST(SingboxConfigOptionTest, EveryFieldTakesPartInEquality) {
    const json base = sample().toJson();
    // Changing any single written value makes a different document.
    std::vector<std::string> paths;
    // Collects the paths of the single values, down to three levels: "mtu",
    // "tls-tricks.padding-size" and "unblocker.warp.noise" are examples of each depth.
    for (const auto& [key, value] : base.items()) {
        if (!value.is_object()) {
            paths.push_back(key);
            continue;
        }
        for (const auto& [inner, innerValue] : value.items()) {
            // Lists are not objects, so the rules of the route rule count as one value with the
            // path "route-rule.rules".
            if (!innerValue.is_object()) paths.push_back(key + "." + inner);
            else
                for (const auto& [leaf, leafValue] : innerValue.items()) paths.push_back(key + "." + inner + "." + leaf);
        }
    }
    // Values that the general changes would spoil or miss. Enumeration texts must become another
    // valid text, as the reader refuses unknown ones. The profile ids switch between text and
    // null, and null fits none of the type branches below.
    const std::map<std::string, json> replacement{
        {"balancer-strategy", "round-robin"}, {"log-level", "trace"}, {"ipv6-mode", "ipv6_only"},
        {"remote-dns-domain-strategy", "ipv6_only"}, {"direct-dns-domain-strategy", "prefer_ipv4"},
        {"tun-implementation", "mixed"}, {"chain-status", "off"}, {"extra-security.mode", "warp"},
        {"unblocker.mode", "psiphon"}, {"extra-security.psiphon.region", "US"}, {"unblocker.psiphon.region", "SE"},
        {"route-rule.rules", json::array()}, {"extra-security.profile.id", nullptr}, {"unblocker.profile.id", "x"},
    };
    // Ranges are stored as text, but an appended "x" would make them invalid, so they get another
    // range instead.
    const std::set<std::string> ranges{"tls-tricks.fragment-size", "tls-tricks.fragment-sleep",
                                       "tls-tricks.padding-size", "unblocker.warp.noise", "unblocker.warp.noise-size",
                                       "unblocker.warp.noise-delay"};
    for (const auto& path : paths) {
        json changed = base;
        json& value = at(changed, path);
        // The order of the branches matters: the table and the ranges must come before the general
        // text rule, since their values are mostly strings too. After that, booleans are flipped,
        // numbers grow by one and other texts get an "x", so 1500 becomes 1501.
        if (const auto it = replacement.find(path); it != replacement.end()) value = it->second;
        else if (ranges.contains(path)) value = "7-8";
        else if (value.is_boolean()) value = !value.get<bool>();
        else if (value.is_number()) value = value.get<qint64>() + 1;
        else if (value.is_string()) value = value.get<std::string>() + "x";
        const auto read = SingboxConfigOption::fromJson(changed);
        // The changed document must still be readable. Otherwise a refusal could be mistaken for a
        // difference.
        ASSERT_TRUE(read.has_value()) << path << ": " << read.error().toStdString();
        EXPECT_NE(*read, sample()) << path;
    }
    // Guards the walk itself: with few or no paths collected, the loop above would pass without
    // testing much. The plain top-level keys alone are 34, the 38 keys less the four objects.
    EXPECT_GE(paths.size(), 50u);
}

// The text form is for reading, not for storing: hidden values cannot be recovered from it, while
// toJson() keeps them.
TEST(SingboxConfigOptionTest, TextFormNamesTheRecordAndHidesSecrets) {
    const QString text = sample().toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("SingboxConfigOption({\"region\":\"cn\"")));
    // The three hidden values of the sample are searched for directly: the WARP license key, the
    // Psiphon pairing id and the LAN password. A new secret field needs its own check here.
    EXPECT_FALSE(text.contains(QStringLiteral("es-key")));
    EXPECT_FALSE(text.contains(QStringLiteral("pair-1")));
    EXPECT_FALSE(text.contains(QStringLiteral("p@ss")));
    // A secret that is set is replaced by stars and its key stays visible, so the text shows that
    // one exists.
    EXPECT_TRUE(text.contains(QStringLiteral("\"license-key\":\"***\"")));
    // Empty secrets stay empty, so the text still tells that none is set.
    EXPECT_TRUE(text.contains(QStringLiteral("\"license-key\":\"\"")));
    // Nested records have a text form of their own, which starts with the name of their own type.
    EXPECT_TRUE(sample().extraSecurity.psiphon.toString().startsWith(QStringLiteral("SingboxExtraSecurityPsiphonOption(")));
    EXPECT_TRUE(sample().unblocker.toString().startsWith(QStringLiteral("SingboxUnblockerOption(")));
}

// Each nested record can be written and read without the document around it.
TEST(SingboxConfigOptionTest, NestedRecordsReadTheirOwnObjects) {
    const auto tricks = SingboxTlsTricks::fromJson(sample().tlsTricks.toJson());
    ASSERT_TRUE(tricks.has_value());
    EXPECT_EQ(*tricks, sample().tlsTricks);
    const auto missing = SingboxTlsTricks::fromJson(json::parse(R"({"enable-fragment":true})"));
    ASSERT_FALSE(missing.has_value());
    // Read on its own, the record names its keys from its own level: "fragment-size" here, without
    // the "tls-tricks." that stands before it in messages about the whole document. Other keys are
    // absent too, but only this one is reported.
    EXPECT_EQ(missing.error(), QStringLiteral("\"fragment-size\" is missing"));
    // The two layers are read by separate types, so each is checked against its own part of the
    // sample.
    EXPECT_EQ(SingboxUnblockerOption::fromJson(sample().unblocker.toJson()), sample().unblocker);
    EXPECT_EQ(SingboxExtraSecurityOption::fromJson(sample().extraSecurity.toJson()), sample().extraSecurity);
}

}  // namespace
}  // namespace zarvo
