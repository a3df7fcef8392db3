/*
 * Switches the toolkit's translation through several locales and reads the button labels after
 * each switch. The translation outlives each call, so the test finishes on English and checks that
 * the first labels return.
 */
#include "ui/overlay/toolkit_labels.h"
#include "ui/toolkit_translation.h"

#include <gtest/gtest.h>

using namespace zarvo;

// The setting dialogs' OK and cancel labels follow the app's language, and back to English.
TEST(ToolkitTranslation, TheStandardLabelsFollowTheLanguageAndComeBack) {
    EXPECT_EQ(ui::toolkitCancelLabel(), QStringLiteral("CANCEL"));
    struct Case {
        AppLocale locale;
        const char* cancel;
    };
    // A null wording is not compared exactly: for fa and zhCn the label must only differ from
    // CANCEL and carry no mnemonic ampersand.
    for (const Case& c : {Case{AppLocale::ru, "ОТМЕНА"}, Case{AppLocale::fa, nullptr}, Case{AppLocale::zhCn, nullptr}}) {
        ASSERT_TRUE(ui::applyToolkitTranslation(c.locale)) << appLocaleName(c.locale).toStdString();
        const QString cancel = ui::toolkitCancelLabel();
        EXPECT_NE(cancel, QStringLiteral("CANCEL")) << appLocaleName(c.locale).toStdString();
        EXPECT_FALSE(cancel.contains(QLatin1Char('&')));
        if (c.cancel) {
            EXPECT_EQ(cancel, QString::fromUtf8(c.cancel));
        }
    }
    // English answers false, yet the labels still go back.
    EXPECT_FALSE(ui::applyToolkitTranslation(AppLocale::en));
    EXPECT_EQ(ui::toolkitCancelLabel(), QStringLiteral("CANCEL"));
    EXPECT_EQ(ui::toolkitOkLabel(), QStringLiteral("OK"));
}
