/*
 * Pins down the country table, the lookup by code, the flag text, and how country, protocol and
 * UDP use are read from a server tag. The tests build their own values and share no state, so
 * their order does not matter. The table test ties a country's flags to its position, while the
 * tag test runs three functions over one set of rows, so a row shows how their answers fit
 * together.
 */
#include "features/tolvane/country/zarvo_country.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(ZarvoCountryTest, TheTableHoldsTwentyCountriesAndOnlyTheLastFourLackLandmarksAndAi) {
    const auto countries = zarvoCountries();
    ASSERT_EQ(countries.size(), 20u);
    EXPECT_EQ(countries.front().code, u"LV");
    EXPECT_EQ(countries.back().code, u"IR");
    for (std::size_t i = 0; i < countries.size(); ++i) {
        // Position alone decides: indexes 0 to 15 must be open and 16 to 19 blocked, so an open
        // country appended at the end fails here even if the expected size is raised.
        const bool blocked = i >= 16;
        EXPECT_EQ(countries[i].hasLandmark(), !blocked) << countries[i].code.toStdString();
        EXPECT_EQ(countries[i].aiFriendly, !blocked) << countries[i].code.toStdString();
        EXPECT_EQ(countries[i].code.size(), 2);
    }
}

TEST(ZarvoCountryTest, ByCodeFindsAnyCaseAndMakesARecordForUnknownCodes) {
    const ZarvoCountry germany = ZarvoCountry::byCode(QStringLiteral("de"));
    EXPECT_EQ(germany.name, QStringLiteral(u"Германия"));
    EXPECT_EQ(germany.city, QStringLiteral(u"Берлин"));
    EXPECT_EQ(germany.assetPath(), u"assets/landmarks/de.jpg");

    const ZarvoCountry unknown = ZarvoCountry::byCode(QStringLiteral("xx"));
    // An unknown code is no error: "xx" is upper-cased and fills both of the first two fields, and
    // the AI flag stays off.
    EXPECT_EQ(unknown, (ZarvoCountry{QStringLiteral("XX"), QStringLiteral("XX"), {}, {}, false}));

    const ZarvoCountry empty = ZarvoCountry::byCode({});
    EXPECT_TRUE(empty.code.isEmpty());
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_FALSE(empty.hasLandmark());
}

TEST(ZarvoCountryTest, FlagEmojiIsTheTwoRegionalIndicators) {
    // A regional indicator is U+1F1E6 plus the letter's distance from A, so G, six letters on,
    // gives U+1F1EC.
    EXPECT_EQ(ZarvoCountry::byCode(QStringLiteral("GB")).flagEmoji(), QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7"));
    EXPECT_EQ(ZarvoCountry::byCode(QStringLiteral("de")).flagEmoji(), QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"));
}

TEST(ZarvoCountryTest, CountryAndProtocolOfTags) {
    struct Case {
        const char16_t* tag;
        const char16_t* core;
        const char16_t* country;
        const char16_t* protocol;
        // Holds only for a tag that matches as a whole, which is why the bare word "hysteria2" is
        // false.
        bool udp;
    };
    // The country comes from the tag, then from the core, then from the Latvian default. A tag
    // that does not match skips the default: it takes the core's code or stays empty, and has no
    // protocol.
    const Case cases[] = {
        {u"Зарво-DE-3-vless", u"", u"DE", u"vless", false},
        {u"Зарво-de-3-vless", u"FI", u"DE", u"vless", false},       // the tag's own code wins
        {u"Зарво-FI-1-reality", u"de", u"FI", u"reality", false},
        {u"Зарво-12-trojan", u"", u"LV", u"trojan", false},         // older servers are in Latvia
        {u"Зарво-12-trojan", u"se", u"SE", u"trojan", false},       // unless the core measured one
        {u"зарво-DE-3-vless", u"", u"", u"", false},                // the word in another case
        {u"ЗАРВО-DE-3-vless", u"nl", u"NL", u"", false},
        {u"Зарво-DEU-3-vless", u"", u"", u"", false},               // a three-letter code
        {u"Зарво-DEU-3-vless", u"nl", u"NL", u"", false},
        {u"Зарво-NL-2-hysteria2", u"", u"NL", u"hysteria2", true},
        {u"Зарво-NL-2-HY2", u"", u"NL", u"HY2", true},
        {u"Зарво-7-hy2", u"", u"LV", u"hy2", true},
        {u"Зарво-NL-2-tuic-hy", u"", u"NL", u"tuic-hy", false},     // "hy" later on is not UDP
        {u"hysteria2", u"", u"", u"", false},
        {u"Зарво-DE-3-vless\n", u"", u"", u"", false},              // the whole tag must match
        {u"", u"", u"", u"", false},
    };
    for (const Case& c : cases) {
        const QString tag = QString::fromUtf16(c.tag);
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(countryCodeOfTag(tag, QString::fromUtf16(c.core)), QString::fromUtf16(c.country));
        EXPECT_EQ(protocolOfTag(tag), QString::fromUtf16(c.protocol));
        EXPECT_EQ(isUdpProtocolTag(tag), c.udp);
    }
}

}  // namespace
}  // namespace zarvo
