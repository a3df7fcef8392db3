/*
 * Chooses the form of a plural text for a count. selectPluralForm sends the count to the English,
 * French or Russian rule by language code; the rule names the wanted form, and pick falls back to
 * the other form when the text lacks it.
 */
#include "core/localization/plural_rules.h"

#include <QDebug>
#include <QLoggingCategory>

namespace zarvo {

namespace {

Q_LOGGING_CATEGORY(lcPlural, "zarvo.texts")

std::optional<PluralForm> pick(PluralForm wanted, const PluralFormsGiven& given) {
    if (given[static_cast<int>(wanted)]) return wanted;
    if (given[static_cast<int>(PluralForm::Other)]) return PluralForm::Other;
    return std::nullopt;
}

bool given(PluralForm form, const PluralFormsGiven& forms) { return forms[static_cast<int>(form)]; }

std::optional<PluralForm> englishRule(qint64 n, const PluralFormsGiven& forms) {
    if (n == 0) return pick(PluralForm::Zero, forms);
    if (n == 1) return pick(PluralForm::One, forms);
    return pick(PluralForm::Other, forms);
}

std::optional<PluralForm> frenchRule(qint64 n, const PluralFormsGiven& forms) {
    if (n == 0) {
        // Tested before pick, because pick would answer a missing zero form with the other form,
        // while French takes the one form for 0.
        if (given(PluralForm::Zero, forms)) return PluralForm::Zero;
        return pick(PluralForm::One, forms);
    }
    if (n == 1) return pick(PluralForm::One, forms);
    // Whole millions: 2000000 takes many, 2500000 takes other.
    if (n % 1000000 == 0) return pick(PluralForm::Many, forms);
    return pick(PluralForm::Other, forms);
}

std::optional<PluralForm> russianRule(qint64 n, const PluralFormsGiven& forms) {
    if (n == 0) return pick(PluralForm::Zero, forms);
    // Adding 10 keeps the result in 0 to 9 for a negative count, where % alone gives a negative
    // remainder.
    const qint64 last = ((n % 10) + 10) % 10;
    const qint64 lastTwo = ((n % 100) + 100) % 100;
    // 11 to 14 are kept out of one and few: 21 takes one and 22 takes few, while 11 and 12 fall
    // through to many.
    if (last == 1 && lastTwo != 11) return pick(PluralForm::One, forms);
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14)) return pick(PluralForm::Few, forms);
    if (last == 0 || (last >= 5 && last <= 9) || (lastTwo >= 11 && lastTwo <= 14))
        return pick(PluralForm::Many, forms);
    return pick(PluralForm::Other, forms);
}

}  // namespace

bool hasPluralRule(QStringView code) {
    return code == u"en" || code == u"es" || code == u"fr" || code == u"ru";
}

std::optional<PluralForm> selectPluralForm(QStringView code, qint64 n, const PluralFormsGiven& forms) {
    if (code == u"en" || code == u"es") return englishRule(n, forms);
    if (code == u"fr") return frenchRule(n, forms);
    if (code == u"ru") return russianRule(n, forms);
    qCInfo(lcPlural).noquote() << QStringLiteral("no plural rule configured for language code [") +
                                      code.toString() + QStringLiteral("], using the fallback rule");
    return englishRule(n, forms);
}

}  // namespace zarvo
