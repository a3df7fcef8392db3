#include "utils/ecma_regex.h"
#include "utils/validators.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

struct ValidatorCase {
    const char* validator;
    bool (*check)(QStringView);
    const char16_t* input;
    bool expected;
};

// The expected column was produced once by an ECMAScript engine running the same patterns
// (isUrl: trim() and toLowerCase() first). Rows marked by line breaks, U+2028, U+00A0, U+FEFF,
// U+212A and surrogate pairs are where PCRE2's own reading of the patterns would differ.
const ValidatorCase validatorCases[] = {
    {"isPort", isPort, u"1", true},
    {"isPort", isPort, u"80", true},
    {"isPort", isPort, u"65535", true},
    {"isPort", isPort, u"0", false},
    {"isPort", isPort, u"65536", false},
    {"isPort", isPort, u"080", false},
    {"isPort", isPort, u" 80", false},
    {"isPort", isPort, u"80 ", false},
    {"isPort", isPort, u"80\x000a", false},
    {"isPort", isPort, u"\x000a" u"80", false},
    {"isPort", isPort, u"+80", false},
    {"isPort", isPort, u"-1", false},
    {"isPort", isPort, u"", false},
    {"isPort", isPort, u"8\x0660", false},
    {"isPort", isPort, u"99999", false},
    {"isPortOrPortRange", isPortOrPortRange, u"65000", true},
    {"isPortOrPortRange", isPortOrPortRange, u"65001", false},
    {"isPortOrPortRange", isPortOrPortRange, u"1000:2000", true},
    {"isPortOrPortRange", isPortOrPortRange, u"2000:1000", true},
    {"isPortOrPortRange", isPortOrPortRange, u"1000-2000", false},
    {"isPortOrPortRange", isPortOrPortRange, u"1:65000", true},
    {"isPortOrPortRange", isPortOrPortRange, u"0:10", false},
    {"isPortOrPortRange", isPortOrPortRange, u"80\x000a", false},
    {"isPortOrPortRange", isPortOrPortRange, u"10:", false},
    {"isPortOrPortRange", isPortOrPortRange, u":10", false},
    {"isPortOrPortRange", isPortOrPortRange, u"1000:2000\x000a", false},
    {"isUrl", isUrl, u"https://example.com", true},
    {"isUrl", isUrl, u"HTTPS://EXAMPLE.COM/PATH", true},
    {"isUrl", isUrl, u"  http://example.com  ", true},
    {"isUrl", isUrl, u"example.com", false},
    {"isUrl", isUrl, u"http://localhost", false},
    {"isUrl", isUrl, u"http://example.c", false},
    {"isUrl", isUrl, u"http://999.999.999.999", true},
    {"isUrl", isUrl, u"http://example.com more", true},
    {"isUrl", isUrl, u"ftp://files.example.org:21/a", true},
    {"isUrl", isUrl, u"http://user:pass@example.com", true},
    {"isUrl", isUrl, u"http://example.com\x000a" u"x", false},
    {"isUrl", isUrl, u"http://example.com\x000d" u"x", false},
    {"isUrl", isUrl, u"http://example.com\x2028" u"x", true},
    {"isUrl", isUrl, u"http://example.com\x0085" u"x", true},
    {"isUrl", isUrl, u"http://example.com/\x000a", true},
    {"isUrl", isUrl, u"http://example.com\x000a", true},
    {"isUrl", isUrl, u"\x0085" u"http://example.com", false},
    {"isUrl", isUrl, u"\x00a0" u"http://example.com\x00a0", true},
    {"isUrl", isUrl, u"\xfeff" u"http://example.com", true},
    {"isUrl", isUrl, u"http://user\x00a0" u"name@example.com", false},
    {"isUrl", isUrl, u"http://user\x2003" u"name@example.com", false},
    {"isUrl", isUrl, u"http://a-b.example.com", true},
    {"isUrl", isUrl, u"http://a--b.com", false},
    {"isUrl", isUrl, u"http://-a.com", false},
    {"isUrl", isUrl, u"http://\x4f8b" u"\x5b50" u".\x6d4b" u"\x8bd5", true},
    {"isUrl", isUrl, u"http://xn--fsq.com", false},
    {"isUrl", isUrl, u"http://\xd83d" u"\xde00" u".com", true},
    {"isUrl", isUrl, u"http://a.\xd83d" u"\xde00", true},
    {"isUrl", isUrl, u"http://a.\xd83d", false},
    {"isUrl", isUrl, u"http://a.b\x00e9", true},
    {"isUrl", isUrl, u"HTTP://\x0130" u".COM", true},
    {"isUrl", isUrl, u"http://a.co1", true},
    {"isUrl", isUrl, u"http://1.2.3", false},
    {"isUrl", isUrl, u"mailto:a@b.com", false},
    {"isUrl", isUrl, u"http://example.com#frag", true},
    {"isUrl", isUrl, u"http://example.com\x0009", true},
    {"isUrl", isUrl, u"http:/example.com", false},
    {"isUrl", isUrl, u"http://a.com:80\x2028" u"x", false},
    {"isUrl", isUrl, u"http://a.com:80\x000d" u"x", false},
    {"isUrl", isUrl, u"http://a.com:80\x0085" u"x", true},
    {"isUrl", isUrl, u"http://a.com:80\xfeff" u"x", true},
    {"isUrl", isUrl, u"http://a.com/p\x00a0" u"q", true},
    {"isUrl", isUrl, u"http://aaaaaaaaaaaaaaaaaaaaaaaa\x000a" u"x", false},
    {"isUrl", isUrl, u"https://a.b.c.d.example.io:8443/x?y=1", true},
    {"isDomain", isDomain, u"example.com", true},
    {"isDomain", isDomain, u"a.b", false},
    {"isDomain", isDomain, u"com", false},
    {"isDomain", isDomain, u"sub.example.co", true},
    {"isDomain", isDomain, u"ex_ample.com", false},
    {"isDomain", isDomain, u"-a-.--", true},
    {"isDomain", isDomain, u"EXAMPLE.COM", true},
    {"isDomain", isDomain, u"example.com\x000a", false},
    {"isDomain", isDomain, u"example.com.", false},
    {"isDomain", isDomain, u"\x212a" u".com", false},
    {"isDomain", isDomain, u"a.\x212a" u"\x212a", false},
    {"isDomain", isDomain, u"a.\x017f" u"s", false},
    {"isDomain", isDomain, u"\x4f8b" u"\x5b50" u".com", false},
    {"isDomain", isDomain, u"example.c", false},
    {"isDomainSuffix", isDomainSuffix, u".com", true},
    {"isDomainSuffix", isDomainSuffix, u"com", false},
    {"isDomainSuffix", isDomainSuffix, u".c", false},
    {"isDomainSuffix", isDomainSuffix, u".co.uk", false},
    {"isDomainSuffix", isDomainSuffix, u".COM", true},
    {"isDomainSuffix", isDomainSuffix, u".com\x000a", false},
    {"isDomainSuffix", isDomainSuffix, u".\x212a" u"k", false},
    {"isDomainSuffix", isDomainSuffix, u"..com", false},
    {"isDomainSuffix", isDomainSuffix, u".a-", true},
    {"isIpCidr", isIpCidr, u"1.2.3.4", true},
    {"isIpCidr", isIpCidr, u"10.0.0.0/8", true},
    {"isIpCidr", isIpCidr, u"256.1.1.1", false},
    {"isIpCidr", isIpCidr, u"1.2.3.4/33", false},
    {"isIpCidr", isIpCidr, u"1.2.3", false},
    {"isIpCidr", isIpCidr, u"01.02.03.04", true},
    {"isIpCidr", isIpCidr, u"001.2.3.4", false},
    {"isIpCidr", isIpCidr, u"1.2.3.4/0", true},
    {"isIpCidr", isIpCidr, u"1.2.3.4/32", true},
    {"isIpCidr", isIpCidr, u"1.2.3.4/", false},
    {"isIpCidr", isIpCidr, u"1.2.3.4\x000a", false},
    {"isIpCidr", isIpCidr, u"1.2.3.4/8\x000a", false},
    {"isIpCidr", isIpCidr, u"255.255.255.255", true},
    {"isIpCidr", isIpCidr, u"1.2.3.4 ", false},
    {"isProcessName", isProcessName, u"app.exe", true},
    {"isProcessName", isProcessName, u"my app.exe", true},
    {"isProcessName", isProcessName, u"APP.EXE", true},
    {"isProcessName", isProcessName, u"dir\\app.exe", false},
    {"isProcessName", isProcessName, u"", false},
    {"isProcessName", isProcessName, u"curl", true},
    {"isProcessName", isProcessName, u"app.exe\x000a", true},
    {"isProcessName", isProcessName, u"a\\", false},
    {"isProcessName", isProcessName, u"\x00a0", true},
    {"isProcessName", isProcessName, u"app .exe", true},
    {"isProcessName", isProcessName, u"app..exe", true},
    {"isProcessName", isProcessName, u"a:b", true},
    {"isProcessName", isProcessName, u"\xd83d" u"\xde00", true},
    {"isProcessName", isProcessName, u"app\x00a0" u".exe", true},
    {"isProcessName", isProcessName, u"\x000a", true},
    {"isProcessPath", isProcessPath, u"/usr/bin/curl", true},
    {"isProcessPath", isProcessPath, u"C:\\Program Files\\App\\app.EXE", true},
    {"isProcessPath", isProcessPath, u"/usr//bin", false},
    {"isProcessPath", isProcessPath, u"/usr/bin/", false},
    {"isProcessPath", isProcessPath, u"usr/bin", false},
    {"isProcessPath", isProcessPath, u"/", false},
    {"isProcessPath", isProcessPath, u"C:\\\\app.exe", false},
    {"isProcessPath", isProcessPath, u"C:\\dir\\app .exe", false},
    {"isProcessPath", isProcessPath, u"C:\\dir\\app\x00a0" u".exe", false},
    {"isProcessPath", isProcessPath, u"C:\\dir\\app\x2003" u".exe", false},
    {"isProcessPath", isProcessPath, u"C:\\app.exe\x000a", false},
    {"isProcessPath", isProcessPath, u"/usr/bin\x000a", true},
    {"isProcessPath", isProcessPath, u"/a:b", true},
    {"isProcessPath", isProcessPath, u"C:/app.exe", false},
    {"isProcessPath", isProcessPath, u"c:\\APP.Com", true},
    {"isProcessPath", isProcessPath, u"/\xd83d" u"\xde00", true},
    {"isProcessPath", isProcessPath, u"C:\\d\x212a" u"r\\app.exe", true},
};

TEST(Validators, MatchAsTheEcmaScriptEngineDoes) {
    for (const auto& c : validatorCases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(c.check(input), c.expected) << c.validator << "(\"" << input.toStdString() << "\")";
    }
}

TEST(EcmaRegex, RewritesWhatPcreReadsDifferently) {
    // "$" is the very end, not before a final line break.
    EXPECT_FALSE(EcmaRegex(u"^a$").matches(u"a\n"));
    // "." stops at every ECMAScript line terminator and nowhere else.
    const EcmaRegex dot(u"^.$");
    for (char16_t c : {u'\n', u'\r', char16_t(0x2028), char16_t(0x2029)}) EXPECT_FALSE(dot.matches(QStringView(&c, 1)));
    for (char16_t c : {char16_t(0x85), char16_t(0x0b), u'\t'}) EXPECT_TRUE(dot.matches(QStringView(&c, 1)));
    // \s is ECMAScript's white space: U+00A0 and U+FEFF in, U+0085 out.
    const EcmaRegex space(u"^\\s$");
    for (char16_t c : {char16_t(0xa0), char16_t(0xfeff), char16_t(0x3000), char16_t(0x1680)})
        EXPECT_TRUE(space.matches(QStringView(&c, 1)));
    EXPECT_FALSE(space.matches(u"\x0085"));
    EXPECT_TRUE(EcmaRegex(u"^\\S$").matches(u"\x0085"));
    // Case folding stays within ASCII: K matches k, the Kelvin sign does not.
    const EcmaRegex letters(u"^[a-z]+$", /*ignoreCase=*/true);
    EXPECT_TRUE(letters.matches(u"AbK"));
    EXPECT_FALSE(letters.matches(u"\x212a"));
    EXPECT_FALSE(letters.matches(u"\x017f"));
    EXPECT_TRUE(EcmaRegex(u"^exe$", true).matches(u"ExE"));
    // A surrogate pair is two characters.
    EXPECT_TRUE(EcmaRegex(u"^..$").matches(u"\xd83d\xde00"));
    EXPECT_FALSE(EcmaRegex(u"^.$").matches(u"\xd83d\xde00"));
}

TEST(EcmaRegex, UnsupportedPatternsMatchNothing) {
    for (const char16_t* pattern : {u"(?<name>a)", u"a\\1", u"[z-a]", u"[a", u"\\"}) {
        const EcmaRegex re(pattern);
        EXPECT_FALSE(re.isValid()) << QString::fromUtf16(pattern).toStdString();
        EXPECT_FALSE(re.matches(u"a"));
    }
}

TEST(EcmaRegex, TrimsEcmaScriptWhiteSpace) {
    EXPECT_EQ(ecmaTrim(u"\xfeff\x00a0 a b\n\x2029"), QStringLiteral("a b"));
    EXPECT_EQ(ecmaTrim(u"\x0085" u"a"), QStringLiteral("\x0085" "a"));
    EXPECT_EQ(ecmaTrim(u" \t "), QString());
}

}  // namespace
}  // namespace zarvo
