// What log lines and crash reports may show: a secret in each place a log line carries one, and
// the text around it kept.

#include "utils/redaction.h"
#include "utils/uri_utils.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(RedactionTest, EverySecretOfALogLineIsMaskedAndTheRestKept) {
    const QString home = QDir::homePath();
    const struct {
        QString in;
        QString out;
    } cases[] = {
        // Stored secrets by their real keys, in documents, preferences and record texts.
        {QStringLiteral(R"({"lan-sharing-password": "hunter2", "mixed-port": 2080})"),
         QStringLiteral(R"({"lan-sharing-password": "***", "mixed-port": 2080})")},
        {QStringLiteral(R"({"extra-security":{"warp":{"license-key":"x1y2-z3"}},"unblocker":{"psiphon":{"conduit-pairing-id":"cp-77"}}})"),
         QStringLiteral(R"({"extra-security":{"warp":{"license-key":"***"}},"unblocker":{"psiphon":{"conduit-pairing-id":"***"}}})")},
        {QStringLiteral("set unblocker-warp-license-key=AB12-CD34 and lan_sharing_password: s3cr3t"),
         QStringLiteral("set unblocker-warp-license-key=*** and lan_sharing_password: ***")},
        {QStringLiteral("SingboxConfigOption(lanSharingPassword: pw9, licenseKey: K-1, mixedPort: 2080)"),
         QStringLiteral("SingboxConfigOption(lanSharingPassword: ***, licenseKey: ***, mixedPort: 2080)")},
        {QStringLiteral(R"({"type":"wireguard","private_key":"cGs=","uuid":"1-2-3","pass":"p","obfs":{"password":"o"}})"),
         QStringLiteral(R"({"type":"wireguard","private_key":"***","uuid":"***","pass":"***","obfs":{"password":"***"}})")},
        {QStringLiteral(R"(key file {"sub":"https://m.example/zarvo/K9","saved":"2026"})"),
         QStringLiteral(R"(key file {"sub":"***","saved":"2026"})")},
        {QStringLiteral(R"(override "{\"password\":\"inner\"}")"), QStringLiteral(R"(override "{\"password\":\"***\"}")")},
        {QStringLiteral("core-secret: 0123456789abcdef, authorization: Bearer abc.def"),
         QStringLiteral("core-secret: ***, authorization: ***")},
        // User information, path and query tokens of addresses.
        {QStringLiteral("proxy http://user:pa55@10.0.0.1:8080/ failed"), QStringLiteral("proxy http://***@10.0.0.1:8080/ failed")},
        {QStringLiteral("GET https://sub.example.com/api/v1/client/subscribe?token=s3cr3t&flag=1 (200)"),
         QStringLiteral("GET https://sub.example.com/api/v1/client/subscribe?token=***&flag=*** (200)")},
        {QStringLiteral("update [https://panel.example:2096/sub/8f3a9c2e1b7d4f60#My%20VPN]"),
         QStringLiteral("update [https://panel.example:2096/sub/***#My%20VPN]")},
        {QStringLiteral("GET https://s.example/zarvo/AbC-123_x/mirrors failed"), QStringLiteral("GET https://s.example/zarvo/*** failed")},
        {QStringLiteral("pair /zarvo/pair/k7m2p9?t=h3n8r2 done"), QStringLiteral("pair /zarvo/*** done")},
        {QStringLiteral("opening tavrik://import/https://user:pw@host.example/SUBTOKEN#Mine"),
         QStringLiteral("opening tavrik://import/https://***@host.example/***#Mine")},
        // Subscription addresses keep their host and the common words of their path; every other
        // segment, however much it reads like a word or however short, and a token in a host label
        // are masked, also with escaped slashes or without a scheme.
        {QStringLiteral("fetching https://sub.example/sub/johnsmith"), QStringLiteral("fetching https://sub.example/sub/***")},
        {QStringLiteral("GET https://sub.example/sub/qwertyuiopasdfgh?name=Home"),
         QStringLiteral("GET https://sub.example/sub/***?name=***")},
        {QStringLiteral("update https://sub.example/s/k9x"), QStringLiteral("update https://sub.example/***/***")},
        {QStringLiteral("GET https://u-7f3k9q2xw.sub.example/sub"), QStringLiteral("GET https://***.sub.example/sub")},
        {QStringLiteral(R"({"url":"https:\/\/sub.example\/sub\/8f3a9c2e1b7d4f60"})"),
         QStringLiteral(R"({"url":"https:\/\/sub.example\/sub\/***"})")},
        {QStringLiteral(R"(link "https:\/\/user:pw@sub.example\/api\/v1\/client\/subscribe?token=abc")"),
         QStringLiteral(R"(link "https:\/\/***@sub.example\/api\/v1\/client\/subscribe?token=***")")},
        {QStringLiteral(R"({"v":"2","ps":"Home","add":"1.2.3.4","port":"443","id":"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0","aid":"0"})"),
         QStringLiteral(R"({"v":"2","ps":"Home","add":"1.2.3.4","port":"443","id":"***","aid":"0"})")},
        {QStringLiteral("adding sub.example/api/sub/AbCdEf123456 failed"), QStringLiteral("adding sub.example/api/sub/*** failed")},
        // Share links of every scheme, whole.
        {QStringLiteral("link vless://0f1e-uuid@srv.example:443?type=ws#Name ok"), QStringLiteral("link vless://*** ok")},
        {QStringLiteral("vmess://eyJhZGQiOiJ4In0= ss://YWVzOnB3@h:1#S trojan://pw@h:443"),
         QStringLiteral("vmess://*** ss://*** trojan://***")},
        {QStringLiteral("hysteria2://pw@h:443/?sni=x, tuic://u:p@h:1, wireguard://k@h:51820, socks://tavrik:pw@[fd00::1]:2080"),
         QStringLiteral("hysteria2://***, tuic://***, wireguard://***, socks://***")},
        // The user's home, and other users' names.
        {QStringLiteral("cannot read [") + home + QStringLiteral("/.local/share/Zarvo/app.log]"),
         QStringLiteral("cannot read [~/.local/share/Zarvo/app.log]")},
        {QStringLiteral("open file:///home/someone/profile.json and /Users/other/x"),
         QStringLiteral("open file:///home/***/profile.json and /Users/***/x")},
        // Nothing secret: kept as it is.
        {QStringLiteral("connection status: CONNECTED, status code: 404, key: mixed-port"),
         QStringLiteral("connection status: CONNECTED, status code: 404, key: mixed-port")},
        {QStringLiteral("probe http://connectivitycheck.gstatic.com/generate_204 took 80 ms"),
         QStringLiteral("probe http://connectivitycheck.gstatic.com/generate_204 took 80 ms")},
    };
    for (const auto& c : cases) EXPECT_EQ(redaction::text(c.in), c.out) << c.in.toStdString();
}

TEST(RedactionTest, TheSecretPreferenceKeysAreKnownAsSecrets) {
    for (const char* key : {"lan_sharing_password", "lan-sharing-password", "extra-security-warp-license-key",
                            "unblocker-warp-license-key", "extra-security-psiphon-conduit-pairing-id",
                            "unblocker-psiphon-conduit-pairing-id", "extra-security.warp.license-key", "license-key",
                            "conduit-pairing-id", "core-secret", "private_key_passphrase", "short_id"})
        EXPECT_TRUE(redaction::isSecretName(QString::fromLatin1(key))) << key;
    for (const char* key : {"mixed-port", "server", "public_key", "region", "status", "host_key"})
        EXPECT_FALSE(redaction::isSecretName(QString::fromLatin1(key))) << key;
}

TEST(RedactionTest, ALogLineShowsTheSameAddressAsAReport) {
    const QString link = QStringLiteral("https://u:p@m.example/zarvo/K1/crash?x=1#f");
    EXPECT_EQ(UriUtils::redactForLog(link), QStringLiteral("https://***@m.example/zarvo/***?x=***#f"));
    EXPECT_EQ(redaction::text(link), UriUtils::redactForLog(link));
    EXPECT_EQ(UriUtils::redactForLog(QStringLiteral("vless://id@h:443#N")), QStringLiteral("vless://***"));
}

}  // namespace
}  // namespace zarvo
