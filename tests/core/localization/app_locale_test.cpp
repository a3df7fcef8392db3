#include "core/localization/app_locale.h"
#include "core/localization/device_locale.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(AppLocaleTest, ValuesCarryTheirCodesInOrder) {
    struct Row {
        AppLocale locale;
        const char* name;
        const char* language;
        const char* country;
    };
    const Row rows[] = {
        {AppLocale::en, "en", "en", nullptr},       {AppLocale::ar, "ar", "ar", nullptr},
        {AppLocale::es, "es", "es", nullptr},       {AppLocale::fa, "fa", "fa", nullptr},
        {AppLocale::fr, "fr", "fr", nullptr},       {AppLocale::id, "id", "id", nullptr},
        {AppLocale::ptBr, "ptBr", "pt", "BR"},      {AppLocale::ru, "ru", "ru", nullptr},
        {AppLocale::tr, "tr", "tr", nullptr},       {AppLocale::zhCn, "zhCn", "zh", "CN"},
        {AppLocale::zhTw, "zhTw", "zh", "TW"},
    };
    ASSERT_EQ(std::size(rows), AppLocaleUtils::instance().locales().size());
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppLocaleUtils::instance().locales()[i], row.locale);
        EXPECT_EQ(appLocaleIndex(row.locale), i);
        EXPECT_EQ(appLocaleName(row.locale), QString::fromLatin1(row.name));
        EXPECT_EQ(appLocaleFromName(QString::fromLatin1(row.name)), row.locale);
        EXPECT_EQ(languageCode(row.locale), QString::fromLatin1(row.language));
        EXPECT_EQ(countryCode(row.locale),
                  row.country ? std::optional(QString::fromLatin1(row.country)) : std::nullopt);
    }
    EXPECT_EQ(toString(AppLocale::ptBr), QStringLiteral("AppLocale.ptBr"));
    EXPECT_EQ(textDataName(AppLocale::zhTw), QStringLiteral("zh_TW"));
    EXPECT_EQ(appLocaleFromName(u"pt"), std::nullopt);
    EXPECT_EQ(appLocaleFromName(u""), std::nullopt);
    EXPECT_EQ(AppLocaleUtils::instance().baseLocale(), AppLocale::en);
    EXPECT_EQ(localeName(AppLocale::fr), QString::fromUtf8("Français"));
    EXPECT_EQ(localeName(AppLocale::ptBr), QStringLiteral("Portuguese (Brazil)"));
    EXPECT_EQ(localeName(AppLocale::zhCn), QString::fromUtf8("中文 (中国)"));
    EXPECT_EQ(localeName(AppLocale::zhTw), QString::fromUtf8("中文 (台湾)"));
}

TEST(AppLocaleTest, SupportedLocalesAreLanguageAndCountryOnly) {
    const auto locales = AppLocaleUtils::instance().supportedLocales();
    ASSERT_EQ(locales.size(), 11);
    EXPECT_EQ(locales[0].language(), QLocale::English);
    EXPECT_EQ(locales[6].language(), QLocale::Portuguese);
    EXPECT_EQ(locales[6].territory(), QLocale::Brazil);
    EXPECT_EQ(locales[10].territory(), QLocale::Taiwan);
}

TEST(AppLocaleTest, ParsesSystemLocaleTags) {
    struct Row {
        const char* tag;
        const char* language;
        const char* script;
        const char* country;
    };
    const Row rows[] = {
        {"en-US", "en", "", "US"},           {"pt_BR.UTF-8", "pt", "", "BR"},
        {"zh-Hant-TW", "zh", "Hant", "TW"},  {"zh_hans", "zh", "Hans", ""},
        {"nl", "nl", "", ""},                {"in-ID", "id", "", "ID"},
        {"iw_IL", "he", "", "IL"},           {"my-BU", "my", "", "MM"},
        {"fr-ZR", "fr", "", "CD"},           {"sr_RS@latin", "sr", "", "RS"},
        {"es-419", "es", "", "419"},         {"C", "", "", ""},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        const LocaleCodes codes = parseLocaleTag(QString::fromLatin1(row.tag));
        EXPECT_EQ(codes.language, QString::fromLatin1(row.language));
        EXPECT_EQ(codes.script, QString::fromLatin1(row.script));
        EXPECT_EQ(codes.country, QString::fromLatin1(row.country));
    }
}

TEST(AppLocaleTest, MatchesTheSystemLocale) {
    const std::pair<const char*, AppLocale> rows[] = {
        {"en-US", AppLocale::en},      {"pt-PT", AppLocale::ptBr},     {"zh-Hant-TW", AppLocale::zhTw},
        {"zh-HK", AppLocale::zhCn},    {"de-DE", AppLocale::en},       {"de-BR", AppLocale::ptBr},
        {"nl", AppLocale::en},         {"zh", AppLocale::zhCn},        {"zh-TW", AppLocale::zhTw},
        {"zh-Hans", AppLocale::zhCn},  {"fa-IR", AppLocale::fa},       {"in", AppLocale::id},
        {"en-Latn-GB", AppLocale::en}, {"de-CN", AppLocale::zhCn},     {"C", AppLocale::en},
        {"pt-BR", AppLocale::ptBr},    {"ru", AppLocale::ru},
    };
    for (const auto& [tag, expected] : rows) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(AppLocaleUtils::matchLocale(parseLocaleTag(QString::fromLatin1(tag))), expected);
    }
}

TEST(AppLocaleTest, EveryUiLanguageOfTheSystemIsTried) {
    const std::pair<QStringList, AppLocale> rows[] = {
        // The list the toolkit gives for LANG=de_BR: the locale it has data for comes first.
        {{"de", "de-Latn-DE", "de-DE", "de-BR", "de-Latn-DE", "de-DE", "de"}, AppLocale::ptBr},
        {{"de-DE", "de-Latn-DE", "de"}, AppLocale::en},
        // A later language of the app wins over a region.
        {{"de", "de-Latn-BR", "de-BR", "fr", "fr-Latn-FR", "fr-FR"}, AppLocale::fr},
        {{"de", "pt", "pt-Latn-BR", "pt-BR"}, AppLocale::ptBr},
        {{"zh-Hant-TW", "zh-TW"}, AppLocale::zhTw},
        {{"pt-PT", "pt-Latn-PT"}, AppLocale::ptBr},
        {{"nl"}, AppLocale::en},
        {{}, AppLocale::en},
    };
    for (const auto& [tags, expected] : rows) {
        SCOPED_TRACE(tags.join(u' ').toStdString());
        EXPECT_EQ(matchUiLanguages(tags), expected);
    }
}

// The device's language as a process started with that environment finds it.
TEST(AppLocaleTest, TheDeviceLanguageOfTheEnvironment) {
    const QString expected = qEnvironmentVariable("ZARVO_EXPECTED_DEVICE_LOCALE");
    if (!expected.isEmpty()) {
        EXPECT_EQ(appLocaleName(AppLocaleUtils::instance().findDeviceLocale()), expected);
        return;
    }
    const std::pair<const char*, const char*> rows[] = {
        {"de_BR.UTF-8", "ptBr"}, {"de_DE.UTF-8", "en"}, {"pt_PT.UTF-8", "ptBr"}, {"fr_CA.UTF-8", "fr"}};
    for (const auto& [lang, locale] : rows) {
        SCOPED_TRACE(lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        env.insert(QStringLiteral("ZARVO_EXPECTED_DEVICE_LOCALE"), QString::fromLatin1(locale));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AppLocaleTest.TheDeviceLanguageOfTheEnvironment")});
        ASSERT_TRUE(child.waitForFinished(30000)) << child.errorString().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().right(2000).toStdString();
    }
}

}  // namespace
}  // namespace zarvo
