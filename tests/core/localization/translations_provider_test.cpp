// The current language from the preference "locale", and the text tree that follows it.

#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "support/log_capture.h"
#include "core/preferences/preferences_test_support.h"
#include "core/localization/text_test_support.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A store of the test's own and the languages of the test data.
class TranslationsProviderTest : public test::PreferencesTest {
protected:
    // The base set-up runs first, because the store handed to the override and the scheduler are
    // its members. The container is then replaced by one with a second override that points the
    // text tree at the test's own language data.
    void SetUp() override {
        PreferencesTest::SetUp();
        container = std::make_unique<state::Container>(
            std::vector{sharedPreferencesProvider.overrideWithValue(store), textDataDirProvider.overrideWithValue(test::kTextFixtures)},
            &scheduler);
    }
};

TEST_F(TranslationsProviderTest, ReadsTheStoredLanguage) {
    struct Row {
        std::optional<StoredValue> stored;
        AppLocale expected;
        bool logsError;
    };
    // The name must match exactly: "zh" is accepted and means zhCn, while "RU" in capitals, an
    // unknown word, an empty text and a value that is not a text end in English with one logged
    // error. An absent key is not an error and gives the device language.
    const Row rows[] = {
        {std::nullopt, AppLocaleUtils::instance().findDeviceLocale(), false},
        {QStringLiteral("ptBr"), AppLocale::ptBr, false},
        {QStringLiteral("zh"), AppLocale::zhCn, false},
        {QStringLiteral("zhTw"), AppLocale::zhTw, false},
        {QStringLiteral("en"), AppLocale::en, false},
        {QStringLiteral("german"), AppLocale::en, true},
        {QStringLiteral("RU"), AppLocale::en, true},
        {QString(), AppLocale::en, true},
        {StoredValue(true), AppLocale::en, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? storedValueText(*row.stored).toStdString() : "absent");
        // The store keeps its content from row to row, so the absent case has to remove the key
        // explicitly.
        if (row.stored)
            put(LocalePreferences::kKey, *row.stored);
        else
            ASSERT_TRUE(store->remove(LocalePreferences::kKey));
        // The provider has to read the store afresh for this row. The log capture starts only
        // after the restart, so it counts the messages of the read alone.
        restart();
        test::LogCapture logs;
        EXPECT_EQ(container->read(localePreferencesProvider), row.expected);
        EXPECT_EQ(logs.messages(QStringLiteral("LocalePreferences")).size(), row.logsError ? 1 : 0);
        if (row.logsError) {
            EXPECT_TRUE(logs.messages(QStringLiteral("LocalePreferences"))
                            .front()
                            .startsWith(QStringLiteral("error setting locale: [")));
        }
        // An unknown name is left as it is.
        if (row.stored) {
            EXPECT_EQ(store->get(LocalePreferences::kKey), row.stored);
        }
    }
}

TEST_F(TranslationsProviderTest, TheTreeFollowsTheLanguage) {
    put(LocalePreferences::kKey, QStringLiteral("en"));
    restart();
    std::vector<AppLocale> seen;
    // The closing true calls the listener at once with the present value, so "en" is in seen
    // before any change. States without data are skipped.
    auto subscription = container->listen(
        translationsProvider,
        [&](const auto&, const state::AsyncValue<std::shared_ptr<const Translations>>& next) {
            if (next.isData()) seen.push_back(next.requireValue()->locale());
        },
        true);
    EXPECT_EQ(seen, std::vector<AppLocale>{AppLocale::en});

    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::ru);
    // The new tree arrives asynchronously, so the test waits for the second data value before it
    // looks at it.
    test::waitUntil([&] { return seen.size() == 2; });
    EXPECT_EQ(seen.back(), AppLocale::ru);
    EXPECT_EQ(store->get(LocalePreferences::kKey), StoredValue(QStringLiteral("ru")));
    const auto tree = container->read(translationsProvider);
    ASSERT_TRUE(tree.isData());
    EXPECT_EQ(tree.requireValue()->common().auto_(), QString::fromUtf16(u"Авто"));

    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::zhCn);
    EXPECT_EQ(store->get(LocalePreferences::kKey), StoredValue(QStringLiteral("zhCn")));
    // No data for that language here: it shows in English instead of failing.
    test::waitUntil([&] { return seen.size() == 3; });
    // The third tree is English although the preference says zhCn.
    EXPECT_EQ(seen.back(), AppLocale::en);
    EXPECT_FALSE(container->read(translationsProvider).hasError());

    // The fallback touches only the tree: the chosen language is still zhCn after a restart and is
    // not overwritten with English.
    restart();
    EXPECT_EQ(container->read(localePreferencesProvider), AppLocale::zhCn);
}

}  // namespace
}  // namespace zarvo
