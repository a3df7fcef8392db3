#include "support/dialog_fixture.h"
#include "ui/overlay/setting_dialog_values.h"

#include <gtest/gtest.h>

using namespace zarvo::ui;
using zarvo::test::inputArgs;

TEST(SettingSuggestions, MatchesCaseInsensitivelyOrFallsBackToTheTextThenTheOthers) {
    const QStringList values{"1.1.1.1", "8.8.8.8", "8.8.4.4", "dns.example.net", "DNS.other.org"};
    struct Case {
        QString text;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // Two or more matches: only the matches, in their order, whatever the case.
        {"dns", {"dns.example.net", "DNS.other.org"}},
        {"8.8", {"8.8.8.8", "8.8.4.4"}},
        {"", values},
        // One match: the typed text first, then every value that differs from it.
        {"1.1", {"1.1", "1.1.1.1", "8.8.8.8", "8.8.4.4", "dns.example.net", "DNS.other.org"}},
        {"8.8.8.8", {"8.8.8.8", "1.1.1.1", "8.8.4.4", "dns.example.net", "DNS.other.org"}},
        // No match: the same.
        {"9.9.9.9", {"9.9.9.9", "1.1.1.1", "8.8.8.8", "8.8.4.4", "dns.example.net", "DNS.other.org"}},
    };
    for (const auto& c : cases) EXPECT_EQ(settingSuggestions(values, c.text), c.expected) << c.text.toStdString();
}

TEST(SettingTextError, EmptyAndBlankTextsFailBeforeTheValidator) {
    const QString empty = QStringLiteral("Can not be empty");
    int validatorCalls = 0;
    const std::function<std::optional<QString>(QString)> noDots = [&](QString text) -> std::optional<QString> {
        ++validatorCalls;
        if (text.contains(QLatin1Char('.'))) return QStringLiteral("no dots");
        return std::nullopt;
    };
    struct Case {
        QString text;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"", empty}, {"   ", empty}, {"\t\n ", empty}, {"a.b", QStringLiteral("no dots")}, {" ab ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(settingTextError(c.text, noDots, empty), c.expected) << c.text.toStdString();
    EXPECT_EQ(validatorCalls, 2);
    EXPECT_EQ(settingTextError(QStringLiteral("x"), nullptr, empty), std::nullopt);
}

TEST(SliderScale, SixtyOneStopsFiftyNineSixtiethsApart) {
    EXPECT_DOUBLE_EQ(SliderScale::valueAt(0), 1.0);
    EXPECT_DOUBLE_EQ(SliderScale::valueAt(1), 1.0 + 59.0 / 60.0);
    EXPECT_DOUBLE_EQ(SliderScale::valueAt(30), 30.5);
    EXPECT_DOUBLE_EQ(SliderScale::valueAt(60), 60.0);
    for (int stop = 0; stop <= 60; ++stop) EXPECT_EQ(SliderScale::stopOf(SliderScale::valueAt(stop)), stop);
    // Whole minutes stand at the nearest stop; values outside the range at the nearest end.
    EXPECT_EQ(SliderScale::stopOf(10), 9);
    EXPECT_EQ(SliderScale::stopOf(0), 0);
    EXPECT_EQ(SliderScale::stopOf(-3), 0);
    EXPECT_EQ(SliderScale::stopOf(90), 60);
}

TEST(SettingInputResult, OkOutcomeByValidatorMapToAndValueType) {
    const auto isPort = [](const QString& t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok && n >= 1 && n <= 65535;
    };
    // A text setting: the text itself, or nothing when the check refuses it.
    EXPECT_EQ(settingInputResult<QString>("abc", {}), QString("abc"));
    EXPECT_EQ(settingInputResult<QString>("", {}), QString(""));
    EXPECT_EQ(settingInputResult<QString>("70000", inputArgs<QString>(isPort)), std::nullopt);
    // A number setting: nothing without mapTo, even for a valid text.
    EXPECT_EQ(settingInputResult<int>("2080", {}), std::nullopt);
    EXPECT_EQ(settingInputResult<int>("2080", inputArgs<int>(isPort)), std::nullopt);
    // With mapTo: its value, after the check.
    const auto port = inputArgs<int>(isPort, [](const QString& t) { return t.toInt(); });
    EXPECT_EQ(settingInputResult<int>("2080", port), 2080);
    EXPECT_EQ(settingInputResult<int>("0", port), std::nullopt);
    EXPECT_EQ(settingInputResult<int>("12", inputArgs<int>(nullptr, [](const QString& t) { return t.toInt() * 2; })), 24);
}
