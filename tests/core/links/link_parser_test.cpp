/*
 * Pins down the results of the text helpers that read links, clean profile names, build share
 * links, decode Base64 and mask addresses. Parser cases sit in a table that feeds a parameterized
 * test one row at a time, while the cleaning, decoding and masking tests loop over local tables
 * and compare each output with its expected string. One test joins two helpers by passing a
 * generated share link back through the parser. The tests share no mutable state, so they can run
 * in any order. An optional result is checked with ASSERT before it is dereferenced; other
 * comparisons use EXPECT, so one failing row does not hide the next.
 */
#include "utils/base64.h"
#include "utils/link_parser.h"
#include "utils/obscure_ip.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

struct LinkCase {
    const char* text;
    std::optional<ProfileLink> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LinkCase. Without it, a failing row would be shown as the raw bytes of the struct instead of its
// link text.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.text; }

// The name comes first and the URL second, the reverse of their order in most rows' link text.
// Both are strings, so swapped arguments would still compile.
ProfileLink link(const char* name, const char* url) { return {QString::fromUtf8(name), QString::fromUtf8(url)}; }

class LinkParserTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkParserTable, Parses) {
    const auto& c = GetParam();
    const auto result = LinkParser::parse(QString::fromUtf8(c.text));
    // Must be an ASSERT: it ends the test when only one side has a value, so the dereference of
    // the expected link below is never reached with an empty optional. The message shows what was
    // parsed, or "none".
    ASSERT_EQ(result.has_value(), c.expected.has_value()) << (result ? result->toString().toStdString() : "none");
    // Both sides are empty here for a refused link, and there is nothing more to compare.
    if (result) {
        EXPECT_EQ(*result, *c.expected);
    }
}

// Rows are numbered by position in the test names, so inserting one in the middle renames those
// after it. Names from the query are expected decoded, with plus as a space: "My+VPN%21" becomes
// "My VPN!". The name after # in a "tavrik" link is expected as written, so "My%20VPN" keeps its
// %20.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkParserTable,
    ::testing::Values(
        // Plain web addresses: the "name" query parameter names the profile.
        LinkCase{"https://sub.example.com/api/sub?token=abc&name=Home", link("Home", "https://sub.example.com/api/sub?token=abc&name=Home")},
        LinkCase{"  https://sub.example.com/api/sub?token=abc  ", link("", "https://sub.example.com/api/sub?token=abc")},
        LinkCase{"https://sub.example.com/s?name=My+VPN%21", link("My VPN!", "https://sub.example.com/s?name=My+VPN%21")},
        LinkCase{"https://user:pw@sub.example.com:8443/s", link("", "https://user:pw@sub.example.com:8443/s")},
        // The application's own scheme: a "url" parameter, or the whole URL after the host.
        LinkCase{"tavrik://import?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3D1&name=Work",
                 link("Work", "https://example.com/sub?token=1")},
        LinkCase{"tavrik://import/https://example.com/sub?token=1#My%20VPN", link("My%20VPN", "https://example.com/sub?token=1")},
        LinkCase{"tavrik://import/https://example.com/sub", link("", "https://example.com/sub")},
        LinkCase{"tavrik://import/", link("", "")},
        LinkCase{"tavrik://import", std::nullopt},
        LinkCase{"TAVRIK://import?url=https%3A%2F%2Fexample.com", link("", "https://example.com")},
        // Client schemes: only the "url" parameter; the fragment is not a name.
        LinkCase{"sing-box://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fsub#Ignored", link("", "https://example.com/sub")},
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2Fc.yaml&name=Clash", link("Clash", "https://example.com/c.yaml")},
        LinkCase{"clashmeta://install-config?url=https://example.com/m", link("", "https://example.com/m")},
        LinkCase{"v2ray://install-sub?url=https%3A%2F%2Fexample.com%2Fv&name=a+b", link("a b", "https://example.com/v")},
        LinkCase{"v2rayn://install-sub?url=https%3A%2F%2Fexample.com%2Fn", link("", "https://example.com/n")},
        LinkCase{"v2rayng://install-sub?url=https%3A%2F%2Fexample.com%2Fng", link("", "https://example.com/ng")},
        LinkCase{"clash://install-config?name=NoUrl", std::nullopt},
        // Names come without line breaks, control characters or reordering marks.
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2Fc&name=Home%0D%0AINFO+ok%E2%80%AEgnp.exe%1B",
                 link("Home INFO okgnp.exe", "https://example.com/c")},
        // Repeated parameters: the last of each wins.
        LinkCase{"clash://install-config?url=https%3A%2F%2Ffirst.example%2Fa&name=First&url=https%3A%2F%2Flast.example%2Fb&name=Last",
                 link("Last", "https://last.example/b")},
        // Anything else.
        LinkCase{"vmess://eyJhZGQiOiIxLjIuMy40In0=", std::nullopt},
        LinkCase{"ss://YWVzLTI1Ni1nY206cGFzcw@1.2.3.4:8388#server", std::nullopt},
        LinkCase{"sing-box:import?url=https%3A%2F%2Fexample.com", std::nullopt},
        LinkCase{"just some text", std::nullopt},
        LinkCase{"", std::nullopt},
        LinkCase{"://", std::nullopt},
        LinkCase{"https://", std::nullopt},
        LinkCase{"tavrik://[broken", std::nullopt},
        LinkCase{"http://localhost/sub", std::nullopt}));

// A run of line breaks and tabs becomes one space, while reordering marks vanish without leaving
// one. The length limit counts UTF-16 units: limit - 1 letters plus an emoji of two units make
// limit + 1, and cutting at the limit would split the emoji, so it is dropped whole and limit - 1
// letters remain.
TEST(LinkParserTest, ANameFromOutsideIsCleanedAndBounded) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("  My VPN  "), QStringLiteral("My VPN")},
        {QStringLiteral("a\r\n\tb\u0085c\u2028d"), QStringLiteral("a b c d")},
        {QStringLiteral("\u202Eexe.txt\u202C \u2066x\u2069\u200F\u061C"), QStringLiteral("exe.txt x")},
        {QStringLiteral("\n\u202E  "), QString()},
        // Letters of every script, joiners and pictures stay.
        {QStringLiteral("سلام\u200Cدنیا 🇩🇪 👩\u200D💻"), QStringLiteral("سلام\u200Cدنیا 🇩🇪 👩\u200D💻")},
        {QString(300, u'x'), QString(kMaxProfileNameLength, u'x')},
        // Never half of a character written as two.
        {QString(kMaxProfileNameLength - 1, u'x') + QStringLiteral("😀"), QString(kMaxProfileNameLength - 1, u'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanProfileName(c.in), c.out) << c.in.toStdString();
}

TEST(LinkParserTest, ShareLinkKeepsPortAndQueryButNeverCredentials) {
    // The user and password go, the port stays, and the name becomes the percent-encoded fragment.
    // With no query in the source, a bare "?" still precedes the "#".
    EXPECT_EQ(LinkParser::generateSubShareLink(QStringLiteral("https://user:pw@h:8443/sub"), QStringLiteral("My VPN")),
              QStringLiteral("https://h:8443/sub?#My%20VPN"));
    // The name's own # and % must be escaped, or they would read as URL syntax: "A#B%" becomes
    // "A%23B%25". The existing query is kept and no second "?" is added.
    EXPECT_EQ(LinkParser::generateSubShareLink(QStringLiteral("https://example.com/sub?token=abc"), QStringLiteral("A#B%")),
              QStringLiteral("https://example.com/sub?token=abc#A%23B%25"));
    EXPECT_EQ(LinkParser::generateSubShareLink(QStringLiteral("https://example.com/sub"), QStringLiteral("Профиль")),
              QStringLiteral("https://example.com/sub?#%D0%9F%D1%80%D0%BE%D1%84%D0%B8%D0%BB%D1%8C"));
    // An address with an unclosed bracket is no valid URL, and the result is an empty string
    // rather than a partial link. Empty input below ends the same way.
    EXPECT_EQ(LinkParser::generateSubShareLink(QStringLiteral("http://[::1"), QStringLiteral("x")), QString());
    EXPECT_EQ(LinkParser::generateSubShareLink(QString(), QStringLiteral("x")), QString());
}

TEST(LinkParserTest, AShareLinkReadsBackAsTheSameSubscription) {
    const QString share = LinkParser::generateSubShareLink(QStringLiteral("https://h.example.com:8443/sub?token=1"),
                                                           QStringLiteral("Home"));
    const auto parsed = LinkParser::parse(share);
    ASSERT_TRUE(parsed.has_value());
    // The parser keeps the whole text as the URL, including the "#Home" fragment that the
    // generator appended. That is why the original address is compared below as a prefix and not
    // for equality.
    EXPECT_EQ(parsed->url, share);
    EXPECT_TRUE(parsed->url.startsWith(QStringLiteral("https://h.example.com:8443/sub?token=1")));
}

// Input that fails any check comes back unchanged, so refused rows have the same string on both
// sides. Callers can therefore pass plain links through, as the last row does.
TEST(SafeDecodeBase64Test, DecodesOnlyStrictBase64OfStrictUtf8) {
    struct Case {
        QString input;
        QString expected;
    };
    // The bytes are encoded here so that the input is well-formed Base64 and only the UTF-8 check
    // can refuse it.
    const QString notUtf8 = QString::fromLatin1(QByteArray("\xff\xfe\xfd").toBase64());
    // Longer than the pieces it is decoded in, with characters of two bytes across their edges.
    const QString large = QString(800'000, u'\u00e9') + QStringLiteral("end");
    // The first row is large: 800,000 two-byte letters and "end" make 1,600,003 bytes, or
    // 2,133,340 Base64 characters.
    const std::vector<Case> cases{
        {QString::fromLatin1(large.toUtf8().toBase64()), large},
        {QStringLiteral("aGVsbG8gd29ybGQ="), QStringLiteral("hello world")},
        {QStringLiteral("dm1lc3M6Ly9hYmM="), QStringLiteral("vmess://abc")},
        {QString::fromLatin1(QStringLiteral("Привет").toUtf8().toBase64()), QStringLiteral("Привет")},
        {QStringLiteral("Pz8_"), QStringLiteral("???")},                      // URL-safe alphabet
        {QString(), QString()},                                                 // empty stays empty
        {QStringLiteral("aGVsbG8"), QStringLiteral("aGVsbG8")},                 // missing padding
        {QStringLiteral("aGVs bG8="), QStringLiteral("aGVs bG8=")},             // white space
        {QStringLiteral("aGVsbG8=\n"), QStringLiteral("aGVsbG8=\n")},           // trailing line end
        {QStringLiteral("a+b_"), QStringLiteral("a+b_")},                       // mixed alphabets
        {QStringLiteral("ab=c"), QStringLiteral("ab=c")},                       // padding inside
        {QStringLiteral("a==="), QStringLiteral("a===")},                       // too much padding
        {QStringLiteral("hello!!!"), QStringLiteral("hello!!!")},               // outside the alphabet
        {notUtf8, notUtf8},                                                     // bytes that are not UTF-8
        {QStringLiteral("7aCA"), QStringLiteral("7aCA")},                       // an encoded surrogate
        {QStringLiteral("wIA="), QStringLiteral("wIA=")},                       // an overlong form
        {QStringLiteral("vless://id@host:443?security=tls#name"), QStringLiteral("vless://id@host:443?security=tls#name")},
    };
    // A failure prints the whole input, which for the large row is over two million characters.
    for (const auto& c : cases) EXPECT_EQ(safeDecodeBase64(c.input), c.expected) << c.input.toStdString();
}

// With dots, the first and last parts stay and two starred parts stand between them whatever the
// real number, so "a.b" becomes "a.*.*.b". With colons only, the first group stays and later ones
// get one star per character: "db8" becomes "***". An address with both follows the dot rule, and
// text with neither, or empty, is masked completely.
TEST(ObscureIpTest, MasksAddresses) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("192.168.10.20"), QStringLiteral("192.*.*.20")},
        {QStringLiteral("a.b"), QStringLiteral("a.*.*.b")},
        {QStringLiteral("sub.example.co.uk"), QStringLiteral("sub.*.*.uk")},
        {QStringLiteral("2001:db8::1"), QStringLiteral("2001:***::*")},
        {QStringLiteral("fe80::1:abcd"), QStringLiteral("fe80::*:****")},
        {QStringLiteral("::ffff:1.2.3.4"), QStringLiteral("::ffff:1.*.*.4")},
        {QStringLiteral("localhost"), QStringLiteral("*.*.*.*")},
        {QString(), QStringLiteral("*.*.*.*")},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(obscureIp(input), expected) << input.toStdString();
}

}  // namespace
}  // namespace zarvo
