// The fonts the languages need are installed (scripts/setup) and cover their scripts: the Persian
// font family with the zero-width non-joiner, and fonts for both Chinese scripts.

#include "core/localization/app_locale.h"

#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(TextsFontsTest, PersianUsesItsFontAndEveryOtherLanguageTheDefault) {
    for (AppLocale locale : kAppLocales) {
        SCOPED_TRACE(appLocaleName(locale).toStdString());
        EXPECT_EQ(fontFamily(locale), locale == AppLocale::fa ? QString::fromUtf16(kPersianFontFamily) : QString());
    }
}

TEST(TextsFontsTest, TheFontsOfTheScriptsAreInstalled) {
    const QString persian = fontFamily(AppLocale::fa);
    ASSERT_TRUE(QFontDatabase::families().contains(persian)) << "run scripts/setup";
    EXPECT_TRUE(QFontDatabase::writingSystems(persian).contains(QFontDatabase::Arabic));
    const QRawFont raw = QRawFont::fromFont(QFont(persian));
    ASSERT_TRUE(raw.isValid());
    // Persian letters, the zero-width non-joiner and the Arabic punctuation.
    for (char32_t c : {U'\u067E', U'\u0686', U'\u0698', U'\u06A9', U'\u06AF', U'\u06CC', U'\u200C', U'\u060C', U'\u061F'})
        EXPECT_TRUE(raw.supportsCharacter(uint(c))) << std::hex << uint(c);

    for (auto system : {QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese}) {
        SCOPED_TRACE(system);
        EXPECT_FALSE(QFontDatabase::families(system).isEmpty()) << "run scripts/setup";
    }
}

}  // namespace
}  // namespace zarvo
