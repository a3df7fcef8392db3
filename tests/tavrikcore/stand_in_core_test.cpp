#include "tavrikcore/support/stand_in_core.h"

#include <QFile>
#include <QHostAddress>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::await;
using test::StandInCore;
using test::waitUntil;
using Json = nlohmann::json;

QString fixture(const char* name) { return QStringLiteral(ZARVO_TEST_FIXTURES "/core/") + QLatin1String(name); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class StandInCoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(core.ready()) << core.outcome().toStdString(); }

    tcore::ParseResponse parse(const QString& configPath, const QString& tempPath) {
        tcore::ParseRequest request;
        request.set_configpath(configPath.toStdString());
        request.set_temppath(tempPath.toStdString());
        return await(core.client()->parse(request)).value().value();
    }

    tcore::CoreInfoResponse start(const QString& configPath) {
        tcore::StartRequest request;
        request.set_configpath(configPath.toStdString());
        request.set_configname("Profile");
        return await(core.client()->start(request)).value().value();
    }

    QString startedWithFixtureConfig() {
        const QString config = core.home().file(QStringLiteral("config.json"));
        EXPECT_TRUE(QFile::copy(fixture("config.json"), config));
        EXPECT_EQ(start(config).messagetype(), tcore::EMPTY);
        return config;
    }

    StandInCore core;
};

TEST_F(StandInCoreTest, ParseAcceptsConfigurationsLinksAndTheirBase64) {
    struct Case {
        const char* file;
        std::vector<std::string> types;
    };
    const std::vector<Case> cases = {
        {"config.json", {"vless", "shadowsocks", "direct"}},
        {"links.txt", {"vless", "vmess", "trojan", "shadowsocks", "hysteria2", "tuic", "wireguard"}},
        {"links.b64", {"vless", "vmess", "trojan", "shadowsocks", "hysteria2", "tuic", "wireguard"}},
    };
    for (const auto& c : cases) {
        const QString out = core.home().file(QStringLiteral("out-%1.json").arg(QLatin1String(c.file)));
        const auto response = parse(out, fixture(c.file));
        ASSERT_EQ(response.responsecode(), tcommon::OK) << c.file << ": " << response.message();
        const auto config = Json::parse(readAll(out).toStdString(), nullptr, false);
        ASSERT_TRUE(config.is_object()) << c.file;
        std::vector<std::string> types;
        for (const auto& outbound : config["outbounds"]) {
            types.push_back(outbound["type"]);
            EXPECT_FALSE(outbound.value("tag", std::string()).empty()) << c.file;
        }
        EXPECT_EQ(types, c.types) << c.file;
    }
}

TEST_F(StandInCoreTest, LinksBecomeOutboundsWithTheirDetails) {
    const QString out = core.home().file(QStringLiteral("links.json"));
    ASSERT_EQ(parse(out, fixture("links.txt")).responsecode(), tcommon::OK);
    const auto outbounds = Json::parse(readAll(out).toStdString())["outbounds"];
    const auto& vless = outbounds[0];
    EXPECT_EQ(vless["tag"], "Frankfurt Reality");
    EXPECT_EQ(vless["server_port"], 443);
    EXPECT_EQ(vless["flow"], "xtls-rprx-vision");
    EXPECT_EQ(vless["tls"]["reality"]["public_key"], "Zm9vYmFy");
    EXPECT_EQ(vless["transport"]["service_name"], "svc");
    EXPECT_EQ(outbounds[1]["tag"], "Paris");
    EXPECT_EQ(outbounds[1]["transport"]["path"], "/ws");
    EXPECT_EQ(outbounds[2]["server"], "2001:db8::5");
    EXPECT_EQ(outbounds[2]["password"], "p@ss");
    EXPECT_EQ(outbounds[3]["method"], "chacha20-ietf-poly1305");
    EXPECT_EQ(outbounds[3]["password"], "s3cret");
    EXPECT_EQ(outbounds[4]["obfs"]["type"], "salamander");
    EXPECT_EQ(outbounds[5]["password"], "pw");
    EXPECT_EQ(outbounds[6]["private_key"], "cHJpdmF0ZWtleQ==");
    EXPECT_EQ(outbounds[6]["local_address"], Json::array({"10.0.0.2/32", "fd00::2/128"}));
}

TEST_F(StandInCoreTest, ParseRefusesEverythingElseAndWritesNothing) {
    const QString empty = core.home().file(QStringLiteral("empty.txt"));
    const QString unknown = core.home().file(QStringLiteral("unknown.txt"));
    const QString notJson = core.home().file(QStringLiteral("broken.json"));
    ASSERT_TRUE(writeFile(empty, " \n"));
    ASSERT_TRUE(writeFile(unknown, "socks://user:pass@proxy.example.net:1080#S\n"));
    ASSERT_TRUE(writeFile(notJson, "{\"outbounds\": [}"));
    // TLS cannot be off for QUIC protocols; text must stay valid UTF-8 once percent-decoded; a
    // document nesting deeper than any real one is refused before it is parsed.
    const std::pair<const char*, QByteArray> hostile[] = {
        {"plain_quic.txt", "hy2://pw@h.example:443?security=none#H"},
        {"plain_tuic.txt", "tuic://1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d:pw@h.example:10443?security=none#T"},
        {"bad_name.txt", "trojan://pw@host.example:443#%FF"},
        {"bad_password.txt", "trojan://%C3%28@host.example:443#T"},
        {"nested.json", "{\"outbounds\":[{\"type\":\"direct\"}],\"x\":" + QByteArray(200'000, '[') +
                            QByteArray(200'000, ']') + "}"},
    };
    for (const auto& [name, content] : hostile) ASSERT_TRUE(writeFile(core.home().file(QLatin1String(name)), content));
    const auto written = [this](const char* name) { return core.home().file(QLatin1String(name)); };
    struct Case {
        QString temp;
        std::string message;
    };
    const std::vector<Case> cases = {
        {fixture("garbage.bin"), "the content is not text"},
        {fixture("no_outbounds.json"), "the configuration has no outbounds"},
        {fixture("broken_link.txt"), "line 2: missing port"},
        {empty, "the content is empty"},
        {unknown, "line 1: unsupported scheme \"socks\""},
        {notJson, "the configuration is not valid JSON"},
        {core.home().file(QStringLiteral("missing.txt")), "cannot read"},
        {written("plain_quic.txt"), "line 1: hysteria2 always runs over TLS"},
        {written("plain_tuic.txt"), "line 1: tuic always runs over TLS"},
        {written("bad_name.txt"), "line 1: the name is not valid UTF-8 text"},
        {written("bad_password.txt"), "line 1: the password is not valid UTF-8 text"},
        {written("nested.json"), "the configuration nests deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        const QString out = core.home().file(QStringLiteral("refused.json"));
        const auto response = parse(out, c.temp);
        EXPECT_EQ(response.responsecode(), tcommon::FAILED) << c.temp.toStdString();
        EXPECT_NE(response.message().find(c.message), std::string::npos) << response.message();
        EXPECT_FALSE(QFile::exists(out)) << c.temp.toStdString();
    }
}

TEST_F(StandInCoreTest, RepeatedNamesAndMissingTagsGetTheNextFreeNumber) {
    const QString links = core.home().file(QStringLiteral("repeated.txt"));
    const QString config = core.home().file(QStringLiteral("untagged.json"));
    ASSERT_TRUE(writeFile(links, "trojan://pw@h.example:443#A\ntrojan://pw@h.example:443#A 2\n"
                                 "trojan://pw@h.example:443#A\ntrojan://pw@h.example:443#A\n"));
    ASSERT_TRUE(writeFile(config, R"({"outbounds":[{"type":"direct"},{"type":"direct","tag":"direct-2"},{"type":"direct"}]})"));
    const struct {
        QString temp;
        std::vector<std::string> tags;
    } cases[] = {
        {links, {"A", "A 2", "A 3", "A 4"}},
        {config, {"direct-1", "direct-2", "direct-3"}},
    };
    for (const auto& c : cases) {
        const QString out = core.home().file(QStringLiteral("tags.json"));
        ASSERT_EQ(parse(out, c.temp).responsecode(), tcommon::OK) << c.temp.toStdString();
        const auto written = Json::parse(readAll(out).toStdString());
        std::vector<std::string> tags;
        for (const auto& outbound : written["outbounds"]) tags.push_back(outbound["tag"]);
        EXPECT_EQ(tags, c.tags) << c.temp.toStdString();
    }
}

TEST_F(StandInCoreTest, ParseWithoutTemporaryPathGivesTheFullConfiguration) {
    tcore::ChangeTavrikSettingsRequest settings;
    settings.set_tavriksettingsjson(R"({"log-level":"debug","mixed-port":12334})");
    ASSERT_EQ(await(core.client()->changeTavrikSettings(settings)).value()->messagetype(), tcore::EMPTY);

    tcore::ParseRequest request;
    request.set_configpath(fixture("config.json").toStdString());
    const auto response = await(core.client()->parse(request)).value().value();
    ASSERT_EQ(response.responsecode(), tcommon::OK) << response.message();
    const auto full = Json::parse(response.content());
    EXPECT_EQ(full["outbounds"][0]["tag"], "select");
    EXPECT_EQ(full["outbounds"][0]["outbounds"], Json::array({"auto", "Frankfurt", "shadowsocks-1"}));
    EXPECT_EQ(full["outbounds"][1]["tag"], "auto");
    EXPECT_EQ(full["log"]["level"], "debug");
    EXPECT_EQ(full["inbounds"][0]["listen_port"], 12334);
    EXPECT_EQ(full["inbounds"].size(), 1u);

    // VPN mode adds the TUN inbound, its device named as the options say.
    settings.set_tavriksettingsjson(R"({"mixed-port":12334,"enable-tun":true,"tun-interface-name":"tavrik-tun"})");
    ASSERT_EQ(await(core.client()->changeTavrikSettings(settings)).value()->messagetype(), tcore::EMPTY);
    const auto vpn = Json::parse(await(core.client()->parse(request)).value().value().content());
    ASSERT_EQ(vpn["inbounds"].size(), 2u);
    EXPECT_EQ(vpn["inbounds"][1]["type"], "tun");
    EXPECT_EQ(vpn["inbounds"][1]["interface_name"], "tavrik-tun");
}

TEST_F(StandInCoreTest, SettingsThatCannotBeReadAreRefused) {
    const std::string deep = "{\"x\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    for (const std::string& document : {std::string("{not json"), std::string("[1, 2]"), deep}) {
        tcore::ChangeTavrikSettingsRequest request;
        request.set_tavriksettingsjson(document);
        const auto response = await(core.client()->changeTavrikSettings(request)).value().value();
        EXPECT_EQ(response.messagetype(), tcore::ERROR_PARSING_CONFIG) << document.substr(0, 20);
        EXPECT_FALSE(response.message().empty());
    }
}

TEST_F(StandInCoreTest, StartAndStopDriveTheStatus) {
    const auto missing = start(core.home().file(QStringLiteral("missing.json")));
    EXPECT_EQ(missing.messagetype(), tcore::ERROR_READING_CONFIG);
    EXPECT_EQ(missing.corestate(), tcore::STOPPED);

    std::vector<tcore::CoreInfoResponse> statuses;
    auto listener = core.client()->coreInfoListener(
        {}, {[&](const tcore::CoreInfoResponse& m) { statuses.push_back(m); }, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 1; }));

    const QString config = startedWithFixtureConfig();
    EXPECT_EQ(start(config).messagetype(), tcore::ALREADY_STARTED);
    const auto stopped = await(core.client()->stop({})).value().value();
    EXPECT_EQ(stopped.messagetype(), tcore::EMPTY);

    tcore::StartRequest restart;
    restart.set_configpath(config.toStdString());
    restart.set_delaystart(true);
    EXPECT_EQ(await(core.client()->restart(restart)).value()->messagetype(), tcore::EMPTY);

    const std::vector<tcore::CoreStates> expected{tcore::STOPPED,  tcore::STARTING, tcore::STARTED, tcore::STOPPING,
                                                  tcore::STOPPED,  tcore::STARTING, tcore::STARTED};
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == expected.size(); }));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(statuses[i].corestate(), expected[i]) << i;
        EXPECT_EQ(statuses[i].messagetype(), tcore::EMPTY) << i;
    }

    const QString log = QString::fromUtf8(readAll(core.directories().workingDir + QStringLiteral("/box.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("core started with \"Profile\""))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("core stopped")));
}

TEST_F(StandInCoreTest, RestartOfARunningCoreBouncesWithoutStopping) {
    const QString config = startedWithFixtureConfig();
    std::vector<tcore::CoreInfoResponse> statuses;
    auto listener = core.client()->coreInfoListener(
        {}, {[&](const tcore::CoreInfoResponse& m) { statuses.push_back(m); }, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 1; }));

    tcore::StartRequest restart;
    restart.set_configpath(config.toStdString());
    EXPECT_EQ(await(core.client()->restart(restart)).value()->messagetype(), tcore::EMPTY);
    // A restart with a file that cannot be read goes down and stays down, saying why.
    restart.set_configpath(core.home().file(QStringLiteral("missing.json")).toStdString());
    EXPECT_EQ(await(core.client()->restart(restart)).value()->messagetype(), tcore::ERROR_READING_CONFIG);

    const std::vector<tcore::CoreStates> expected{tcore::STARTED, tcore::STOPPING, tcore::STARTING,
                                                  tcore::STARTED, tcore::STOPPING, tcore::STOPPED};
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == expected.size(); }));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(statuses[i].corestate(), expected[i]) << i;
    EXPECT_EQ(statuses.back().messagetype(), tcore::ERROR_READING_CONFIG);
}

TEST_F(StandInCoreTest, TestsReadTheLastOptionsAndSetTheLanAddress) {
    EXPECT_EQ(core.control({{"cmd", "options"}}), (Json{{"options", nullptr}, {"received", 0}}));
    for (const std::string& document : {std::string(R"({"log-level":"debug"})"), std::string("{not json")}) {
        tcore::ChangeTavrikSettingsRequest request;
        request.set_tavriksettingsjson(document);
        ASSERT_TRUE(await(core.client()->changeTavrikSettings(request)).value().has_value());
    }
    EXPECT_EQ(core.control({{"cmd", "options"}}), (Json{{"options", {{"log-level", "debug"}}}, {"received", 1}}))
        << "a refused document is not taken";

    core.control({{"cmd", "lanIp"}, {"ip", "192.168.7.7"}});
    EXPECT_EQ(await(core.client()->getLANIP({})).value().value().ip(), "192.168.7.7");
}

TEST_F(StandInCoreTest, GroupsFollowSelectionAndUrlTests) {
    startedWithFixtureConfig();
    std::vector<tcore::OutboundGroupList> lists;
    auto listener = core.client()->outboundsInfo({}, {[&](const tcore::OutboundGroupList& l) { lists.push_back(l); }, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 1; }));
    const auto& first = lists[0];
    ASSERT_EQ(first.items_size(), 2);
    const auto& selector = first.items(0);
    EXPECT_EQ(selector.tag(), "select");
    EXPECT_TRUE(selector.selectable());
    EXPECT_EQ(selector.selected(), "auto");
    ASSERT_EQ(selector.items_size(), 3);  // auto and the two proxies; "direct" is no proxy
    EXPECT_TRUE(selector.items(0).isgroup());
    EXPECT_TRUE(selector.items(0).isselected());
    EXPECT_EQ(selector.items(1).host(), "de.example.net");
    EXPECT_EQ(selector.items(1).port(), 443u);
    EXPECT_TRUE(selector.items(1).issecure());
    EXPECT_EQ(first.items(1).tag(), "auto");
    EXPECT_FALSE(first.items(1).selectable());

    tcore::SelectOutboundRequest select;
    select.set_grouptag("select");
    select.set_outboundtag("shadowsocks-1");
    EXPECT_EQ(await(core.client()->selectOutbound(select)).value()->code(), tcommon::OK);
    tcore::UrlTestRequest test;
    test.set_tag("select");
    EXPECT_EQ(await(core.client()->urlTest(test)).value()->code(), tcommon::OK);
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 3; }));
    const auto& latest = lists[2].items(0);
    EXPECT_EQ(latest.selected(), "shadowsocks-1");
    EXPECT_TRUE(latest.items(2).isselected());
    EXPECT_FALSE(latest.items(0).isselected());
    for (int i = 1; i < latest.items_size(); ++i) {
        EXPECT_GT(latest.items(i).urltestdelay(), 0);
        EXPECT_GT(latest.items(i).urltesttime().seconds(), 0);
    }
    // The automatic group picks the fastest.
    const auto& automatic = lists[2].items(1);
    const auto fastest = std::min_element(automatic.items().begin(), automatic.items().end(), [](auto& a, auto& b) {
        return a.urltestdelay() < b.urltestdelay();
    });
    EXPECT_EQ(automatic.selected(), fastest->tag());

    for (const auto& [group, outbound] : std::vector<std::pair<std::string, std::string>>{
             {"select", "nowhere"}, {"auto", "Frankfurt"}, {"other", "Frankfurt"}}) {
        select.set_grouptag(group);
        select.set_outboundtag(outbound);
        const auto refused = await(core.client()->selectOutbound(select)).value().value();
        EXPECT_EQ(refused.code(), tcommon::FAILED) << group;
        EXPECT_FALSE(refused.message().empty());
    }
}

TEST_F(StandInCoreTest, LanAddressIsAnIpv4AddressOutsideLoopback) {
    const auto result = await(core.client()->getLANIP({})).value();
    if (!result) {
        EXPECT_TRUE(result.error().is(grpc::StatusCode::NOT_FOUND));  // a machine without a network
        return;
    }
    QHostAddress address;
    ASSERT_TRUE(address.setAddress(QString::fromStdString(result->ip())));
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_FALSE(address.isLoopback());
}

}  // namespace
}  // namespace zarvo
