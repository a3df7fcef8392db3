/*
 * Pins down how selectPluralForm turns a language code, a count and the set of forms a text
 * supplies into one plural form. The first test offers every form, so only the language's rule
 * decides; the second withholds forms to follow the fall to other and then to no result; the third
 * counts the console notices that separate the fallback rule from a language's own.
 */
#include "core/localization/plural_rules.h"
#include "support/log_capture.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Flags run from zero and one at the front to other at the end.
constexpr PluralFormsGiven kAll = {true, true, true, true, true, true};
constexpr PluralFormsGiven kZeroOneOther = {true, true, false, false, false, true};

using test::ConsoleCapture;

TEST(PluralRulesTest, EachRulePicksItsForm) {
    struct Row {
        const char* code;
        qint64 n;
        PluralForm form;
    };
    // Russian goes by the last digits: 21 takes one, but 111 takes many because it ends in 11.
    // Negative counts fit a remainder that is never negative: -8 gives 2 modulo 10 and 92 modulo
    // 100, hence few, while C++ % would give -8. French many needs a whole number of millions, so
    // 1000001 is other.
    const Row rows[] = {
        {"en", 0, PluralForm::Zero},   {"en", 1, PluralForm::One},    {"en", 2, PluralForm::Other},
        {"en", -1, PluralForm::Other}, {"es", 1, PluralForm::One},    {"es", 21, PluralForm::Other},
        {"fr", 0, PluralForm::Zero},   {"fr", 1, PluralForm::One},    {"fr", 2, PluralForm::Other},
        {"fr", 1000000, PluralForm::Many}, {"fr", 3000000, PluralForm::Many},
        {"fr", 1000001, PluralForm::Other},
        {"ru", 0, PluralForm::Zero},   {"ru", 1, PluralForm::One},    {"ru", 21, PluralForm::One},
        {"ru", 101, PluralForm::One},  {"ru", 2, PluralForm::Few},    {"ru", 4, PluralForm::Few},
        {"ru", 22, PluralForm::Few},   {"ru", 5, PluralForm::Many},   {"ru", 11, PluralForm::Many},
        {"ru", 12, PluralForm::Many},  {"ru", 14, PluralForm::Many},  {"ru", 20, PluralForm::Many},
        {"ru", 25, PluralForm::Many},  {"ru", 111, PluralForm::Many}, {"ru", 112, PluralForm::Many},
        {"ru", -1, PluralForm::Many},  {"ru", -2, PluralForm::Many},  {"ru", -8, PluralForm::Few}, {"ru", -9, PluralForm::One},
        {"fa", 0, PluralForm::Zero},   {"fa", 1, PluralForm::One},    {"fa", 3, PluralForm::Other},
        {"ar", 2, PluralForm::Other},  {"zh", 11, PluralForm::Other}, {"pt", 1, PluralForm::One},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.code) + " " + std::to_string(row.n));
        EXPECT_EQ(selectPluralForm(QString::fromLatin1(row.code), row.n, kAll), row.form);
    }
}

TEST(PluralRulesTest, MissingFormsFallToOtherThenToNothing) {
    const PluralFormsGiven otherOnly = {false, false, false, false, false, true};
    const PluralFormsGiven oneOnly = {false, true, false, false, false, false};
    EXPECT_EQ(selectPluralForm(u"en", 0, otherOnly), PluralForm::Other);
    // With all forms given, 3 would pick few in Russian.
    EXPECT_EQ(selectPluralForm(u"ru", 3, kZeroOneOther), PluralForm::Other);
    EXPECT_EQ(selectPluralForm(u"fr", 2000000, kZeroOneOther), PluralForm::Other);
    // French takes the one form for 0 when no zero form is given.
    EXPECT_EQ(selectPluralForm(u"fr", 0, oneOnly), PluralForm::One);
    EXPECT_EQ(selectPluralForm(u"fr", 0, otherOnly), PluralForm::Other);
    EXPECT_EQ(selectPluralForm(u"tr", 5, oneOnly), std::nullopt);
    // Unlike French, English does not lend its one form to 0, so nothing is left to pick.
    EXPECT_EQ(selectPluralForm(u"en", 0, oneOnly), std::nullopt);
}

TEST(PluralRulesTest, FallbackIgnoresFewAndManyAndWritesANoticeEachCall) {
    ConsoleCapture console;
    EXPECT_EQ(selectPluralForm(u"fa", 3, kAll), PluralForm::Other);
    EXPECT_EQ(selectPluralForm(u"fa", 1000000, kAll), PluralForm::Other);
    // Must stop the test on a mismatch, since messages()[0] is read next.
    ASSERT_EQ(console.messages().size(), 2);
    EXPECT_TRUE(console.messages()[0].contains(QStringLiteral("[fa]")));
    EXPECT_TRUE(console.messages()[0].contains(QStringLiteral("fallback")));

    // Only the side effect matters here: the count staying at 2 shows that languages with their
    // own rule write no notice.
    selectPluralForm(u"ru", 3, kAll);
    selectPluralForm(u"en", 3, kAll);
    EXPECT_EQ(console.messages().size(), 2);
    EXPECT_TRUE(hasPluralRule(u"fr"));
    EXPECT_FALSE(hasPluralRule(u"zh"));
}

}  // namespace
}  // namespace zarvo
