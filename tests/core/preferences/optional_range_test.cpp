/*
 * Checks how a range with optional bounds is parsed, printed and hashed, and that the region
 * enumeration keeps its members, names and label keys. The range cases send text through tryParse
 * and parse, then go the other way through format, present, toJson, toString and the JSON
 * converter. The region cases matter because names are looked up again from text, so a renamed
 * member would no longer be found.
 */
#include "core/model/optional_range.h"
#include "core/model/region.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <unordered_set>

namespace zarvo {
namespace {

TEST(OptionalRange, ParsesItsTextForm) {
    struct Case {
        const char* input;
        bool allowEmpty;
        std::optional<OptionalRange> expected;  // nothing: the parse fails
    };
    // A successful empty range and a failed parse are different results: the empty text gives
    // OptionalRange{} with allowEmpty and nothing without it. The flag covers the whole text only,
    // so "10-" fails either way. Bounds are not put in order, so 30-10 is kept, and 0x10-0XfF
    // reads as 16 to 255. 9223372036854775807 is the largest int64, and one more fails instead of
    // wrapping.
    const std::vector<Case> cases{
        {"10-30", false, OptionalRange{10, 30}},
        {"5", false, OptionalRange{5, std::nullopt}},
        {"", true, OptionalRange{}},
        {"", false, std::nullopt},
        {"1-2-3", false, std::nullopt},
        {"-5", false, std::nullopt},
        {"30-10", false, OptionalRange{30, 10}},
        {" 10 - 30 ", false, OptionalRange{10, 30}},
        {"0x10-0XfF", false, OptionalRange{16, 255}},
        {"+7", false, OptionalRange{7, std::nullopt}},
        {"10-", false, std::nullopt},
        {"10-", true, std::nullopt},
        {"1.5", false, std::nullopt},
        {"0x", false, std::nullopt},
        {"9223372036854775807", false, OptionalRange{INT64_MAX, std::nullopt}},
        {"9223372036854775808", false, std::nullopt},
        {"ten", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(OptionalRange::tryParse(QString::fromLatin1(c.input), c.allowEmpty), c.expected);
    }
    EXPECT_EQ(OptionalRange::parse(QStringLiteral("1-2-3")).error(), QStringLiteral("Invalid range: 1-2-3"));
}

TEST(OptionalRange, TextJsonAndPresentation) {
    const TextLookup texts = [](const QString& key) { return key == u"common.notSet" ? QStringLiteral("Not set") : key; };
    EXPECT_EQ((OptionalRange{10, 30}).format(), QStringLiteral("10-30"));
    EXPECT_EQ((OptionalRange{10, std::nullopt}).format(), QStringLiteral("10"));
    EXPECT_EQ((OptionalRange{std::nullopt, 30}).format(), QStringLiteral("30"));
    EXPECT_EQ(OptionalRange{}.format(), QString());
    EXPECT_EQ(OptionalRange{}.present(texts), QStringLiteral("Not set"));
    EXPECT_EQ((OptionalRange{2, 8}).present(texts), QStringLiteral("2-8"));
    EXPECT_EQ((OptionalRange{10, 30}).toJson(), QStringLiteral("{\"min\":10,\"max\":30}"));
    EXPECT_EQ((OptionalRange{std::nullopt, 30}).toString(), QStringLiteral("OptionalRange(min: null, max: 30)"));
    EXPECT_EQ(OptionalRangeJsonConverter::toJson(OptionalRange{1, 3}), QStringLiteral("1-3"));
    EXPECT_EQ(OptionalRangeJsonConverter::fromJson(QString()), OptionalRange{});
    // An upper bound alone reads back as a lower bound.
    EXPECT_EQ(OptionalRange::parse((OptionalRange{std::nullopt, 30}).format()), (OptionalRange{30, std::nullopt}));

    // Equal ranges must hash alike: the two {1, 2} collapse into one, while {2, 1} and the empty
    // range stay apart, which leaves 3.
    std::unordered_set<OptionalRange> set{OptionalRange{1, 2}, OptionalRange{1, 2}, OptionalRange{2, 1}, OptionalRange{}};
    EXPECT_EQ(set.size(), 3u);
}

TEST(Region, KeepsItsOrderNamesAndLabels) {
    const auto& values = EnumInfo<Region>::values;
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values.front(), Region::ir);
    EXPECT_EQ(values.back(), Region::other);
    QStringList names;
    for (Region r : values) names << EnumInfo<Region>::name(r);
    EXPECT_EQ(names, (QStringList{"ir", "cn", "ru", "af", "id", "tr", "br", "other"}));
    EXPECT_EQ(enumText(Region::tr), QStringLiteral("Region.tr"));
    EXPECT_EQ(enumFromName<Region>(QStringLiteral("br")), Region::br);
    EXPECT_EQ(enumFromName<Region>(QStringLiteral("us")), std::nullopt);
    // Gives a label for one exact key and an empty text for others, so the check passes only if
    // present builds this key for tr.
    const TextLookup english = [](const QString& key) {
        return key == u"pages.settings.routing.generalOptions.regions.tr" ? QStringLiteral("Türkiye (tr)") : QString();
    };
    EXPECT_EQ(present(Region::tr, english), QStringLiteral("Türkiye (tr)"));
}

}  // namespace
}  // namespace zarvo
