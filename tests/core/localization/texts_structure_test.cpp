// Every language data file that ships (resources/i18n, embedded under :/i18n) against the English
// tree: the same keys in the same order (French without its deep-link warning keys), the same
// kinds, map entries, parameters, span builders and references, and nothing the engine would
// ignore. Runs over whichever of the files exist.

#include "core/localization/text_catalog.h"
#include "core/localization/text_data_format.h"
#include "core/localization/text_schema.h"
#include "core/localization/translations_loader.h"

#include "support/log_capture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zarvo {
namespace {

namespace td = textdata;

// Keys that French leaves to English.
const std::set<std::string> kFrenchLeavesToEnglish = {
    "dialogs.confirmation.addProfileByDeepLinkWarning.title",
    "dialogs.confirmation.addProfileByDeepLinkWarning.message",
    "dialogs.confirmation.addProfileByDeepLinkWarning.mixedScriptsHost",
    "dialogs.confirmation.importRouteRuleByDeepLinkWarning.title",
    "dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
};

// The path is put together from the name alone and says nothing about whether the file exists;
// shippedLanguages() checks that.
QString dataPath(AppLocale locale) {
    return embeddedTextDataDir() + QLatin1Char('/') + textDataName(locale) + QStringLiteral(".json");
}

// A file that cannot be opened gives the same empty array as a file with no content, so callers
// cannot tell the two apart.
QByteArray readData(AppLocale locale) {
    QFile file(dataPath(locale));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a file into a flat list of keys with their entries, in three steps: bytes, document, flat
// list. A document that cannot be read gives an empty list and adds its error to problems; lesser
// problems are added too, but the entries are still returned. Without a problems pointer both are
// dropped, which is how expectedEntries() calls it.
std::vector<td::FlatEntry> flatData(AppLocale locale, std::vector<std::string>* problems = nullptr) {
    const QByteArray bytes = readData(locale);
    // The view does not own its characters, so the bytes have to stay in a named local while the
    // document is read from them.
    const auto doc = td::readDocument(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!doc) {
        if (problems) problems->push_back(doc.error());
        return {};
    }
    if (problems) problems->insert(problems->end(), doc->problems.begin(), doc->problems.end());
    return td::flatten(*doc);
}

// The languages whose data file ships, English aside.
std::vector<AppLocale> shippedLanguages() {
    // The result keeps the order of kAppLocales. English is left out because it is what the others
    // are measured against, and a language without a file is skipped rather than failed, so the
    // tests simply have fewer rounds.
    std::vector<AppLocale> out;
    for (AppLocale locale : kAppLocales)
        if (locale != AppLocale::en && QFile::exists(dataPath(locale))) out.push_back(locale);
    return out;
}

// The English entries a language must give, in English order. Only French gets a shorter list. The
// entries are moved out of the temporary list, which lives until the loop ends, and the key is
// looked up before its entry is moved.
std::vector<td::FlatEntry> expectedEntries(AppLocale locale) {
    std::vector<td::FlatEntry> out;
    for (auto& e : flatData(AppLocale::en))
        if (locale != AppLocale::fr || !kFrenchLeavesToEnglish.contains(e.key)) out.push_back(std::move(e));
    return out;
}

// Joins the fixed wording and passes over parameters, references and link pieces: a literal "a", a
// reference and a literal "b" give "ab". An empty result therefore means no fixed wording, not
// that there are no pieces.
std::string literal(const td::Pieces& pieces) {
    std::string out;
    for (const auto& p : pieces)
        if (p.kind == td::Piece::Kind::Literal) out += p.text;
    return out;
}

// Keeps the order of appearance and any repeats, so comparing two of these lists is strict about
// both.
std::vector<std::string> references(const td::Pieces& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces)
        if (p.kind == td::Piece::Kind::Reference) out.push_back(p.ref);
    return out;
}

// Each builder with its kind of link text and reference: "tap->pages.about.termsAndConditions",
// "tos=text".
std::multiset<std::string> links(const td::Pieces& pieces) {
    // A multiset is sorted, so two texts with the same links in another order compare equal, while
    // a link used twice in one and once in the other does not.
    std::multiset<std::string> out;
    for (const auto& p : pieces) {
        if (p.kind == td::Piece::Kind::LinkText) out.insert(p.name + "=text");
        if (p.kind == td::Piece::Kind::LinkReference) out.insert(p.name + "->" + p.ref);
    }
    return out;
}

// What differs between a language's entry and the English one of the same key.
std::optional<std::string> mismatch(const td::Entry& given, const td::Entry& english) {
    // The kinds have to agree first: the switch goes by the English kind, and the cases then read
    // the given entry as one of that same kind.
    if (given.kind != english.kind) return "another kind than English";
    switch (english.kind) {
    case TextKind::Plain:
    case TextKind::MapEntry:
        // Wording is free to differ, but a text has to be blank exactly where English is. If
        // English is blank and the language is not, the answer is "not empty as in English"; the
        // other way round it is "empty".
        if (literal(given.pieces).empty() != literal(english.pieces).empty())
            return literal(english.pieces).empty() ? "not empty as in English" : "empty";
        break;
    case TextKind::Linked: {
        if (references(given.pieces) != references(english.pieces)) return "other references than English";
        const TextSchema& schema = TextSchema::tree();
        // The lists are equal by now, so going through one covers both. A reference has to lead to
        // a plain text, a map entry or another linked text, since the other kinds need arguments
        // or links that a reference does not supply. The test for a missing id comes first because
        // the later ones dereference it.
        for (const auto& ref : references(given.pieces)) {
            const auto id = schema.find(QString::fromStdString(ref));
            if (!id || schema.kind(*id) == TextKind::Parameterised || schema.kind(*id) == TextKind::Plural ||
                schema.kind(*id) == TextKind::Rich)
                return "refers to " + ref + ", which is not a text";
        }
        break;
    }
    case TextKind::Parameterised: {
        auto names = td::parameterNames(given);
        auto wanted = td::parameterNames(english);
        // Languages put parameters in different places, so the names are sorted before comparing:
        // {a, b} and {b, a} count as the same.
        std::sort(names.begin(), names.end());
        std::sort(wanted.begin(), wanted.end());
        if (names != wanted) return "other parameters than English";
        break;
    }
    case TextKind::Rich:
        if (links(given.pieces) != links(english.pieces)) return "other links than English";
        break;
    case TextKind::Plural: {
        // Only the language's own zero form is looked at: it must be present and without fixed
        // wording. The other forms are not compared with English, because languages need different
        // ones; Russian uses Few and Many, for example.
        const auto& zero = given.forms[static_cast<int>(PluralForm::Zero)];
        if (!zero || !literal(*zero).empty()) return "no empty zero form";
        break;
    }
    }
    return std::nullopt;
}

TEST(TextsStructureTest, EveryFileHasTheEnglishTree) {
    for (AppLocale locale : shippedLanguages()) {
        SCOPED_TRACE(textDataName(locale).toStdString());
        std::vector<std::string> problems;
        const auto given = flatData(locale, &problems);
        const auto english = expectedEntries(locale);
        // The message is evaluated only when the expectation fails, and then problems has at least
        // one element for front().
        EXPECT_TRUE(problems.empty()) << problems.front();

        // Same keys, map entries included, in the English order.
        const auto [firstGiven, firstEnglish] = std::mismatch(
            given.begin(), given.end(), english.begin(), english.end(),
            [](const td::FlatEntry& a, const td::FlatEntry& b) { return a.key == b.key; });
        // The walk stops at the first differing key or at the end of the shorter list, so both
        // ends must be reached. With a, b given and a, b, c in English it stops at key 2, counted
        // from 0, and reports "nothing" against c. The conditions in the message keep it from
        // dereferencing an end iterator.
        EXPECT_TRUE(firstGiven == given.end() && firstEnglish == english.end())
            << "first difference at key " << (firstGiven - given.begin()) << ": the file has "
            << (firstGiven == given.end() ? "nothing" : firstGiven->key) << ", English "
            << (firstEnglish == english.end() ? "nothing" : firstEnglish->key);

        std::vector<std::string> faults;
        // Entries are paired by key rather than by position, so one missing key does not make all
        // later entries look wrong. A key that English lacks is skipped here because the order
        // check above has already failed on it.
        for (const auto& e : given) {
            const auto it = std::find_if(english.begin(), english.end(), [&](const auto& en) { return en.key == e.key; });
            if (it == english.end()) continue;
            if (const auto why = mismatch(e.entry, it->entry)) faults.push_back(e.key + ": " + *why);
        }
        std::string all;
        for (const auto& fault : faults) all += fault + "\n";
        EXPECT_TRUE(faults.empty()) << all;
    }
}

TEST(TextsStructureTest, TheEngineTakesEveryEntry) {
    const TextSchema& schema = TextSchema::tree();
    for (AppLocale locale : shippedLanguages()) {
        SCOPED_TRACE(textDataName(locale).toStdString());
        const auto read = TextCatalog::read(readData(locale), languageCode(locale), schema);
        // The checks below dereference the result, so a failed read has to end the test, and the
        // languages still to come are then not tried.
        ASSERT_TRUE(read.has_value()) << read.error().toStdString();
        EXPECT_TRUE(read->problems.isEmpty()) << read->problems.join(QStringLiteral("; ")).toStdString();
        // The count catches an entry that went missing between the file and the catalog. French is
        // expected to give fewer, by the keys it leaves to English.
        EXPECT_EQ(read->catalog->givenCount(), int(expectedEntries(locale).size()));

        // Loading logs nothing: no entry ignored, no links that loop.
        test::LogCapture logs;
        // The capture has to exist before the load starts, and it is made anew in each round so
        // that one language's lines do not count against the next.
        const auto tree = loadTranslations(locale);
        ASSERT_TRUE(tree.has_value()) << tree.error().message.toStdString();
        EXPECT_TRUE(logs.lines().isEmpty()) << logs.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TextsStructureTest, NoTextCarriesDirectionControls) {
    // Texts are stored in logical order; the layout gives the direction. The zero-width
    // non-joiner of Persian spelling is a letter-joining control, not a direction one.
    const std::u16string controls = u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";
    for (AppLocale locale : shippedLanguages()) {
        SCOPED_TRACE(textDataName(locale).toStdString());
        // The file is searched as a whole, keys included. Once decoded to UTF-16, each of these
        // controls is a single code unit, so comparing one QChar at a time is enough.
        const QString data = QString::fromUtf8(readData(locale));
        for (char16_t c : controls)
            EXPECT_FALSE(data.contains(QChar(c))) << "U+" << std::hex << int(c);
    }
}

}  // namespace
}  // namespace zarvo
