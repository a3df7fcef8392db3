// The profile parser without the network: subscription headers, names, intervals, figures, the
// protocol name of a content and the override text.

#include "features/profile/data/profile_parser.h"
#include "features/profile/data/subscription_headers.h"
#include "features/profile/data/profile_mapping.h"

#include "support/log_capture.h"
#include "support/test_env.h"
#include "utils/link_parser.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

namespace sh = subscription_headers;
using Json = nlohmann::ordered_json;

const QDateTime kNow = QDateTime(QDate(2024, 1, 5), QTime(13, 45));

RemoteProfileEntity remote(const QString& url, Json headers = Json::object(), std::optional<UserOverride> user = {}) {
    RemoteProfileEntity p;
    p.id = QStringLiteral("p1");
    p.active = true;
    p.url = url;
    p.lastUpdate = kNow.addDays(-1);
    p.populatedHeaders = std::move(headers);
    p.userOverride = std::move(user);
    return p;
}

RemoteProfileEntity parsedRemote(const RemoteProfileEntity& p, const QString& path = {}) {
    auto parsed = ProfileParser::parse(ProfileEntity(p), path, kNow);
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().toString().toStdString());
    return parsed ? *parsed->asRemote() : RemoteProfileEntity{};
}

UserOverride userOverride(std::optional<QString> name = {}, std::optional<qint64> hours = {}, bool disabled = false) {
    UserOverride o;
    o.name = std::move(name);
    o.updateInterval = hours;
    o.isAutoUpdateDisable = disabled;
    return o;
}

db::Duration hoursOf(qint64 h) { return std::chrono::hours(h); }

// ---- Subscription figures -----------------------------------------------------------------------

TEST(SubscriptionUserInfo, FiguresDefaultsAndMalformedParts) {
    struct Case {
        const char* value;
        std::optional<std::array<qint64, 4>> figures;  // upload, download, total, expire seconds
        bool problem;
    };
    const qint64 total0 = sh::defaultTotal, expire0 = sh::defaultExpireSeconds;
    const Case cases[] = {
        {"upload=1; download=2; total=0; expire=0", std::array<qint64, 4>{1, 2, total0, expire0}, false},
        {"upload=1; download=2", std::nullopt, false},
        {"upload=1;download=2;total=;expire=", std::array<qint64, 4>{1, 2, total0, expire0}, false},
        {"upload=1.9; download=2; total=10; expire=100", std::array<qint64, 4>{1, 2, 10, 100}, false},
        {"upload=5; upload=7; download=2; total=10; expire=100", std::array<qint64, 4>{7, 2, 10, 100}, false},
        {"upload=abc; download=2; total=10; expire=100", std::nullopt, false},
        {" upload = 3 = 9 ; download=4; total=10; expire=1700000000", std::array<qint64, 4>{3, 4, 10, 1700000000}, false},
        // A closing ";" is common: the empty part is skipped and named.
        {"upload=1; download=2; total=3; expire=4;", std::array<qint64, 4>{1, 2, 3, 4}, true},
        // A part without "=" is skipped and named; the rest still counts.
        {"upload=1; junk; download=2; total=3; expire=4", std::array<qint64, 4>{1, 2, 3, 4}, true},
        {"upload=1; download=2; total=3; expire=99999999999999999", std::nullopt, true},
    };
    for (const auto& c : cases) {
        QStringList problems;
        const auto info = sh::subscriptionInfo(QString::fromLatin1(c.value), problems);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(!problems.isEmpty(), c.problem) << problems.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(info.has_value(), c.figures.has_value());
        if (!info) continue;
        EXPECT_EQ(info->upload, (*c.figures)[0]);
        EXPECT_EQ(info->download, (*c.figures)[1]);
        EXPECT_EQ(info->total, (*c.figures)[2]);
        EXPECT_EQ(info->expire.toSecsSinceEpoch(), (*c.figures)[3]);
        EXPECT_EQ(info->expire.timeSpec(), Qt::LocalTime);
        EXPECT_FALSE(info->webPageUrl || info->supportUrl);
    }
}

// ---- Headers inside the content -----------------------------------------------------------------

TEST(ContentHeaders, FirstTenLinesOnlyLowerCasedLaterLinesWin) {
    QStringList lines{QStringLiteral("#profile-title: First"), QStringLiteral("//Profile-Update-Interval : 12"),
                      QStringLiteral("# no colon here"), QStringLiteral("#profile-title:  Second  "),
                      QStringLiteral("vless://x@a.example.net:443#A")};
    while (lines.size() < 10) lines << QStringLiteral("trojan://p@b.example.net:443#B");
    lines << QStringLiteral("#support-url: https://late.example.net");  // line 11
    const Json headers = sh::fromContent(lines.join(QLatin1Char('\n')));
    EXPECT_EQ(headers, (Json{{"profile-title", "Second"}, {"profile-update-interval", "12"}}));

    // Base64 content is decoded first (a trailing line break does not hide it).
    const QByteArray encoded = QByteArrayLiteral("#profile-title: Encoded\nvless://x@a.example.net:443#A").toBase64() + "\n";
    EXPECT_EQ(sh::fromContent(QString::fromLatin1(encoded)), (Json{{"profile-title", "Encoded"}}));
    // Encoded, the same eleven lines give the same headers: the last is not read there either.
    EXPECT_EQ(sh::fromContent(QString::fromLatin1(lines.join(QLatin1Char('\n')).toUtf8().toBase64())), headers);

    // Lines count from the very start of the content: after ten blank lines a header is line 11;
    // an indented "#" line is no header.
    EXPECT_EQ(sh::fromContent(QString(10, QLatin1Char('\n')) + QStringLiteral("#profile-title: Late\nvless://x@a.example.net:443#A")),
              Json::object());
    EXPECT_EQ(sh::fromContent(QStringLiteral("  #profile-title: Indented\n#support-url: https://s.example.net\nvless://x@a.example.net:443#A")),
              (Json{{"support-url", "https://s.example.net"}}));
}

// Read from the content's bytes (a large download), the headers are those of its text.
TEST(ContentHeaders, TheBytesGiveWhatTheirTextGives) {
    const QByteArray plain = "#profile-title: Привет\n//support-url: https://s.example.net\nvless://x@a.example.net:443#A\n";
    QByteArray eleven;
    for (int i = 0; i < 10; ++i) eleven += "trojan://p@b.example.net:443#B\n";
    eleven += "#profile-title: Late";
    const QByteArray encoded = plain.toBase64();
    const struct {
        const char* name;
        QByteArray bytes;
    } table[] = {
        {"plain lines", plain},
        {"a header on line 11 is not read", eleven},
        {"Base64", encoded},
        {"Base64 with white space around it", "\r\n\t " + encoded + "\n\v"},
        {"URL-safe Base64", plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)},
        {"Base64 with a line break inside", encoded.left(8) + "\n" + encoded.mid(8)},
        {"Base64 of bytes that are no UTF-8", QByteArray("#profile-title: \xff\n").toBase64()},
        {"a byte order mark before Base64", "\xef\xbb\xbf" + encoded},
        {"a space beyond ASCII after Base64", encoded + "\xc2\xa0"},
        {"bytes that are no UTF-8 in the first lines", "#profile-title: \xe2\x82\n#support-url: \xffx\n"},
        {"a byte order mark before plain lines", "\xef\xbb\xbf" + plain},
        {"only white space", " \n\t"},
        {"empty", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sh::fromContentBytes(row.bytes), sh::fromContent(QString::fromUtf8(row.bytes)));
    }
    EXPECT_EQ(sh::fromContentBytes(encoded), (Json{{"profile-title", "Привет"}, {"support-url", "https://s.example.net"}}));
}

TEST(ContentHeaders, ResponseWinsAndOnlyRecognisedNonEmptyNamesStay) {
    const QString content = QStringLiteral(
        "#profile-title: From content\n#enable-warp: true\n#x-custom: 1\n#support-url:\n"
        "#subscription-userinfo: upload=1; download=2; total=3; expire=4");
    const Json remote = {{"server", "nginx"}, {"profile-title", "From response"}, {"enable-fragment", "true"},
                         {"set-cookie", Json::array({"a=1", "b=2"})}};
    const auto merged = ProfileParser::populateHeaders(content, remote);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(*merged, (Json{{"profile-title", "From response"},
                             {"enable-fragment", "true"},
                             {"enable-warp", "true"},
                             {"subscription-userinfo", "upload=1; download=2; total=3; expire=4"}}));
}

TEST(ResponseHeaders, NamesLowerCasedRepeatedHeadersBecomeLists) {
    HttpHeaders headers;
    headers.lines = {{"Profile-Title", "Work"}, {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}};
    EXPECT_EQ(ProfileParser::headerMap(headers),
              (Json{{"profile-title", "Work"}, {"set-cookie", Json::array({"a=1", "b=2"})}}));
}

// ---- Names ---------------------------------------------------------------------------------------

TEST(ProfileParse, NameSourcesInOrder) {
    const QString url = QStringLiteral("https://sub.example.net/api/config.yaml?token=abc#My%20VPN");
    const Json all = {{"profile-title", "Title"}, {"content-disposition", "attachment; filename=\"disp.yaml\""}};
    EXPECT_EQ(parsedRemote(remote(url, all, userOverride(QStringLiteral("Mine")))).name, QStringLiteral("Mine"));
    EXPECT_EQ(parsedRemote(remote(url, all, userOverride(QString()))).name, QStringLiteral("Title"));
    EXPECT_EQ(parsedRemote(remote(url, {{"content-disposition", "attachment; filename=\"disp.yaml\""}})).name,
              QStringLiteral("disp.yaml"));
    // The fragment is shown decoded.
    EXPECT_EQ(parsedRemote(remote(url)).name, QStringLiteral("My VPN"));
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/api/config.yaml?token=abc"))).name,
              QStringLiteral("config"));
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/lists/"))).name, QStringLiteral("Remote Profile"));
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/x"), {{"profile-title", "   "}})).name,
              QStringLiteral("x"));
}

TEST(ProfileParse, NoCredentialOrTokenBecomesAName) {
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://user:secret@sub.example.net"))).name,
              QStringLiteral("sub.example.net"));
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/api/v1/subscribe?token=s3cr3t"))).name,
              QStringLiteral("subscribe"));
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/subscribe?token=s3cr3t#"))).name,
              QStringLiteral("subscribe"));
}

TEST(ProfileParse, TitleForms) {
    const QString url = QStringLiteral("https://sub.example.net/s#Fallback");
    const QString encoded = QStringLiteral("base64:") + QString::fromLatin1(QStringLiteral("Ünïcode ✓").toUtf8().toBase64());
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", encoded.toStdString()}})).name, QStringLiteral("Ünïcode ✓"));
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", "  Spaced  "}})).name, QStringLiteral("Spaced"));
    // A malformed title is logged and skipped: the next source names the profile.
    test::LogCapture logs;
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", "base64:%%%not base64"}})).name, QStringLiteral("Fallback"));
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", "base64:/w=="}})).name, QStringLiteral("Fallback"));
    EXPECT_TRUE(logs.anyContains(QStringLiteral("ignoring header [profile-title]")));
}

TEST(ProfileParse, NamesFromOutsideAreStoredCleanAndBounded) {
    const QString url = QStringLiteral("https://sub.example.net/s#Fallback");
    const QString forged = QStringLiteral("Home\r\n2026-01-01 [INFO] ok\u202Egnp.exe");
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", forged.toStdString()}})).name,
              QStringLiteral("Home 2026-01-01 [INFO] okgnp.exe"));
    const QString encoded = QStringLiteral("base64:") + QString::fromLatin1(forged.toUtf8().toBase64());
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", encoded.toStdString()}})).name,
              QStringLiteral("Home 2026-01-01 [INFO] okgnp.exe"));
    EXPECT_EQ(parsedRemote(remote(url, {{"profile-title", std::string(5000, 'T')}})).name.size(), kMaxProfileNameLength);
    EXPECT_EQ(parsedRemote(remote(QStringLiteral("https://sub.example.net/s#A%0D%0AB%E2%80%AE"))).name, QStringLiteral("A B"));
}

TEST(ProfileParse, LocalNameFromItsContent) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("c.tmp.json"));
    auto nameOf = [&](const QByteArray& content) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        LocalProfileEntity p{QStringLiteral("l1"), true, QString(), kNow.addDays(-2), std::nullopt, std::nullopt};
        auto parsed = ProfileParser::parse(ProfileEntity(p), path, kNow);
        EXPECT_TRUE(parsed.has_value());
        return parsed ? parsed->name() : QString();
    };
    EXPECT_EQ(nameOf("trojan://p@a.example.net:443#My%20Server"), QStringLiteral("My Server"));
    EXPECT_EQ(nameOf("[Interface]\nPrivateKey = x"), QStringLiteral("WireGuard"));
    EXPECT_EQ(nameOf("not a link"), QStringLiteral("Unknown"));
    // A missing content file fails the parse.
    QFile::remove(path);
    LocalProfileEntity p{QStringLiteral("l1"), true, QString(), kNow, std::nullopt, std::nullopt};
    EXPECT_FALSE(ProfileParser::parse(ProfileEntity(p), path, kNow).has_value());
}

TEST(ProfileParse, UnreadableUrlFailsTheParse) {
    const auto parsed = ProfileParser::parse(ProfileEntity(remote(QStringLiteral("http://[::1"))), QString(), kNow);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_TRUE(parsed.error().isUnexpected());
}

// ---- Interval and figures ------------------------------------------------------------------------

TEST(ProfileParse, UpdateIntervalChoice) {
    const QString url = QStringLiteral("https://sub.example.net/s");
    const Json twelve = {{"profile-update-interval", "12"}};
    struct Case {
        const char* what;
        Json headers;
        std::optional<UserOverride> user;
        std::optional<qint64> hours;
    };
    const Case cases[] = {
        {"user interval beats the header", twelve, userOverride({}, 6), 6},
        {"disabled: none at all", twelve, userOverride({}, 6, true), std::nullopt},
        {"user interval 0: the header", twelve, userOverride({}, 0), 12},
        {"header 0 is taken", {{"profile-update-interval", "0"}}, std::nullopt, 0},
        {"no source", Json::object(), std::nullopt, std::nullopt},
        {"malformed header is skipped", {{"profile-update-interval", "12h"}}, std::nullopt, std::nullopt},
        {"a list value sets nothing", {{"profile-update-interval", Json::array({"1", "2"})}}, std::nullopt, std::nullopt},
    };
    test::LogCapture logs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parsedRemote(remote(url, c.headers, c.user));
        ASSERT_EQ(parsed.options.has_value(), c.hours.has_value());
        if (c.hours) {
            EXPECT_EQ(parsed.options->updateInterval, hoursOf(*c.hours));
        }
        EXPECT_EQ(parsed.lastUpdate, kNow);
    }
    EXPECT_TRUE(logs.anyContains(QStringLiteral("ignoring header [profile-update-interval]")));
}

TEST(ProfileParse, FiguresAndTheirPages) {
    const QString url = QStringLiteral("https://sub.example.net/s");
    const Json headers = {{"subscription-userinfo", "upload=1; download=2; total=30; expire=1893456000;"},
                          {"profile-web-page-url", "https://panel.example.net/u"},
                          {"support-url", "not a url"}};
    const test::LogCapture logs;
    const auto parsed = parsedRemote(remote(url, headers));
    ASSERT_TRUE(parsed.subInfo.has_value());
    EXPECT_EQ(parsed.subInfo->total, 30);
    // The closing ";" is tolerated, and logged.
    EXPECT_TRUE(logs.anyContains(QStringLiteral("ignoring malformed parts of header [subscription-userinfo]: empty part")));
    EXPECT_EQ(parsed.subInfo->webPageUrl, QStringLiteral("https://panel.example.net/u"));
    EXPECT_FALSE(parsed.subInfo->supportUrl.has_value());
    // Without figures the pages are dropped; a new download without figures clears the old ones.
    auto withOld = remote(url, {{"profile-web-page-url", "https://panel.example.net/u"}});
    withOld.subInfo = SubscriptionInfo{1, 2, 3, kNow, std::nullopt, std::nullopt};
    EXPECT_FALSE(parsedRemote(withOld).subInfo.has_value());
}

TEST(ProfileParse, ARemoteProfileKeepsWhatParsingDoesNotDerive) {
    auto p = remote(QStringLiteral("https://sub.example.net/s#N"), {{"enable-warp", "true"}}, userOverride({}, 3));
    p.active = false;
    const auto parsed = parsedRemote(p);
    EXPECT_EQ(parsed.id, p.id);
    EXPECT_FALSE(parsed.active);
    EXPECT_EQ(parsed.url, p.url);
    EXPECT_EQ(parsed.populatedHeaders, p.populatedHeaders);
    EXPECT_EQ(parsed.userOverride, p.userOverride);
}

// ---- Protocol names ------------------------------------------------------------------------------

TEST(ProfileProtocol, NameOfTheFirstKnownLink) {
    const std::pair<const char*, const char*> cases[] = {
        {"[Interface]\nAddress = 10.0.0.2/32", "WireGuard"},
        {"vmess://eyJwcyI6Ik5hbWUifQ==#Ignored", "VMess"},
        {"ss://YWVzOnB3@1.2.3.4:8388", "Shadowsocks"},
        {"# comment\nhttp://example.net\nvless://u@h:443#Berlin%20-%201 -> relay", "Berlin - 1"},
        {"HY2://pw@h:443", "Hysteria2"},
        {"hysteria://h:443#", "Hysteria"},
        {"wg://h#Home\nvless://u@h:443#Later", "Home"},
        {"mailto:someone@example.net\nplain text", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [content, name] : cases)
        EXPECT_EQ(ProfileParser::protocol(QString::fromUtf8(content)), QString::fromUtf8(name)) << content;
}

// ---- Override text --------------------------------------------------------------------------------

TEST(ProfileOverrideText, HeadersAndUserSwitches) {
    UserOverride warpOff;
    warpOff.enableWarp = false;
    UserOverride fragment;
    fragment.enableFragment = true;
    UserOverride psiphon;
    psiphon.enablePsiphon = true;
    struct Case {
        Json headers;
        std::optional<UserOverride> user;
        const char* text;
    };
    const Case cases[] = {
        {Json::object(), std::nullopt, "{}"},
        {{{"enable-warp", "true"}}, warpOff, R"({"chain-status":"extra_security","extra-security":{"mode":"warp"}})"},
        {{{"enable-warp", "true"}, {"enable-psiphon", "true"}}, std::nullopt,
         R"({"chain-status":"extra_security","extra-security":{"mode":"psiphon"}})"},
        {{{"enable-warp", "TRUE"}, {"profile-title", "x"}}, fragment, R"({"tls-tricks":{"enable-fragment":true}})"},
        {{{"enable-fragment", "true"}}, psiphon,
         R"({"chain-status":"extra_security","extra-security":{"mode":"psiphon"},"tls-tricks":{"enable-fragment":true}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileParser::profileOverride(c.headers, c.user), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(ProfileParser::profileOverride(std::nullopt, std::nullopt), QStringLiteral("{}"));

    RemoteProfileEntity p = remote(QStringLiteral("https://a.example.net/s"), {{"enable-warp", "true"}});
    EXPECT_EQ(ProfileEntity(p).profileOverride(), ProfileParser::profileOverride(p.populatedHeaders, p.userOverride));
}

TEST(ProfileOverrideText, HelperReadsTheRowAndMergeKeepsOtherKeys) {
    RemoteProfileEntity p = remote(QStringLiteral("https://a.example.net/s"), {{"enable-fragment", "true"}});
    auto row = toInsertEntry(ProfileEntity(p));
    EXPECT_EQ(ProfileParser::profileOverrideHelper(row).value(), QStringLiteral(R"({"tls-tricks":{"enable-fragment":true}})"));
    row.populatedHeaders = std::optional<QString>(QStringLiteral("[1]"));
    EXPECT_FALSE(ProfileParser::profileOverrideHelper(row).has_value());

    const Json options = {{"mixed-port", 2080}, {"tls-tricks", {{"enable-fragment", false}, {"fragment-size", "10-30"}}}};
    const auto merged = ProfileParser::applyProfileOverride(options, QStringLiteral(R"({"tls-tricks":{"enable-fragment":true}})"));
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(*merged, (Json{{"mixed-port", 2080}, {"tls-tricks", {{"enable-fragment", true}, {"fragment-size", "10-30"}}}}));
    EXPECT_EQ(ProfileParser::applyProfileOverride(options, QString()).value(), options);
    EXPECT_EQ(ProfileParser::applyProfileOverride(options, std::nullopt).value(), options);
    EXPECT_FALSE(ProfileParser::applyProfileOverride(options, QStringLiteral("{broken")).has_value());
}

}  // namespace
}  // namespace zarvo
