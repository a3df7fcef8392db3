#pragma once

// Helpers of the text tests: loading a language's tree (test data or the shipped files), reading
// its texts by dotted key, by kind and as data, the checks every shipped language shares, and the
// plural texts with the console notices of their rule.

#include "core/localization/plural_rules.h"
#include "core/localization/text_catalog.h"
#include "core/localization/text_data_format.h"
#include "core/localization/text_schema.h"
#include "core/localization/translations_loader.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace zarvo::test {

// The test data of languages other than English.
inline const QString kTextFixtures = QStringLiteral(ZARVO_TEST_FIXTURES "/i18n");

inline QString u16(const char16_t* text) { return QString::fromUtf16(text); }

// A new tree of `locale`, languages read from `dir`; null (and a test failure) when it fails.
inline std::shared_ptr<const Translations> loadTree(AppLocale locale, const QString& dir = kTextFixtures) {
    auto tree = loadTranslations(locale, dir);
    EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error().message.toStdString());
    return tree ? *tree : nullptr;
}

// The shipped data of `locale`, read from the embedded folder.
inline std::shared_ptr<const Translations> loadShipped(AppLocale locale) {
    return loadTree(locale, embeddedTextDataDir());
}

// The text of a dotted key, or "<none>" when the lookup gives no text.
inline QString textOf(const Translations& t, QStringView key) {
    const auto value = t[key];
    if (!value || !std::holds_alternative<QString>(*value)) return QStringLiteral("<none>");
    return std::get<QString>(*value);
}

// Expects the text of each dotted key; "<none>" for a key that gives no text.
inline void expectTexts(const Translations& t, std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
    for (const auto& [key, text] : rows) {
        SCOPED_TRACE(QString::fromUtf16(key).toStdString());
        EXPECT_EQ(textOf(t, QString::fromUtf16(key)), QString::fromUtf16(text));
    }
}

// What the function of a dotted key gives for `args`: "<none>" when the key gives no function,
// "<refused>" when the call is refused.
inline QString callText(const Translations& t, QStringView key, const QHash<QString, TextArg>& args) {
    const auto value = t[key];
    if (!value || !std::holds_alternative<TextFunction>(*value)) return QStringLiteral("<none>");
    return std::get<TextFunction>(*value).call(args).value_or(QStringLiteral("<refused>"));
}

// The text a key shows: texts, links and map entries as they are; each parameter given as
// "<name>"; plural texts for `n`; rich texts as their plain text. "<none>" for what is not a key.
inline QString shownText(const Translations& t, const QString& key, qint64 n = 2) {
    const auto value = t[key];
    if (!value) return QStringLiteral("<none>");
    if (const auto* text = std::get_if<QString>(&*value)) return *text;
    const auto& function = std::get<TextFunction>(*value);
    if (function.kind() == TextKind::Rich) {
        QHash<QString, LinkSpanBuilder> builders;
        for (const QString& name : function.argumentNames()) builders.insert(name, linkTo(name));
        return function.build(builders).value().toPlainText();
    }
    QHash<QString, TextArg> args;
    for (const QString& name : function.argumentNames())
        args.insert(name, name == u"n" ? TextArg(n) : TextArg(QLatin1Char('<') + name + QLatin1Char('>')));
    return function.call(args).value();
}

// The shown text of every key of the English tree, by key; a key that shows nothing fails the test.
inline std::map<QString, QString> shownTexts(const Translations& t, qint64 n = 2) {
    const TextSchema& schema = TextSchema::tree();
    std::map<QString, QString> out;
    for (int id = 0; id < schema.size(); ++id) {
        const QString& key = schema.key(id);
        if (!t[key]) {
            ADD_FAILURE() << "no value for " << key.toStdString();
            continue;
        }
        out[key] = shownText(t, key, n);
    }
    return out;
}

// The keys of the English tree, in tree order.
inline QStringList allKeys() {
    QStringList keys;
    for (int id = 0; id < TextSchema::tree().size(); ++id) keys << TextSchema::tree().key(id);
    return keys;
}

enum class KeysRead { All, PlainAndMapEntries };

// The keys of `tree` whose shown text is the English one, in tree order: of every kind, or only
// the plain texts and map entries.
inline QStringList keysReadingAsEnglish(const Translations& tree, KeysRead which = KeysRead::All) {
    const auto english = loadShipped(AppLocale::en);
    if (!english) return {};
    const TextSchema& schema = TextSchema::tree();
    QStringList out;
    for (int id = 0; id < schema.size(); ++id) {
        const TextKind kind = schema.kind(id);
        if (which == KeysRead::PlainAndMapEntries && kind != TextKind::Plain && kind != TextKind::MapEntry) continue;
        if (shownText(tree, schema.key(id)) == shownText(*english, schema.key(id))) out << schema.key(id);
    }
    return out;
}

// Expects `actual` to hold exactly the keys of `expected`, naming the keys on either side only.
inline void expectSameKeys(const QStringList& actual, const QStringList& expected) {
    QStringList unexpected, missing;
    for (const QString& key : actual)
        if (!expected.contains(key)) unexpected << key;
    for (const QString& key : expected)
        if (!actual.contains(key)) missing << key;
    EXPECT_EQ(unexpected, QStringList()) << "read as in English but should not";
    EXPECT_EQ(missing, QStringList()) << "should read as in English";
}

// The texts that read as in English in every language: protocol and network names, the tunnel's
// codes, the fragment packet choices, the example address and path, the help page address and the
// two empty descriptions.
inline QStringList keysEnglishInEveryLanguage() {
    const QString rule = QStringLiteral("pages.settings.routing.routeRule.rule.");
    const QString tls = QStringLiteral("pages.settings.tlsTricks.");
    const QString inbound = QStringLiteral("pages.settings.inbound.");
    return {
        "common.warp", rule + "validUrlEx", rule + "validProcessPathEx", rule + "network.tcp", rule + "network.udp",
        rule + "protocol.tls", rule + "protocol.http", rule + "protocol.quic", rule + "protocol.stun",
        rule + "protocol.dns", rule + "protocol.bittorrent",
        "pages.settings.routing.predefinedRules.ads.description",
        "pages.settings.routing.predefinedRules.bypassLan.description", "pages.settings.dns.title",
        inbound + "serviceModes.tun", inbound + "shortServiceModes.tun", inbound + "tunImplementations.gvisor",
        tls + "packetsTlsHello", tls + "packets1_1", tls + "packets1_2", tls + "packets1_3", tls + "packets1_4",
        tls + "packets1_5", "dialogs.noActiveProfile.helpBtn.url",
    };
}

// ---- The shipped data files as data ----

struct DataText {
    TextKind kind;
    QString text;
};

// Every text of the shipped data file of `locale`, by dotted key: plain texts and map entries as
// they are; the literal pieces and link texts of the other kinds joined (arguments and references
// left out); a plural text once per form, under its key, "#" and the form ("common.interval.day#one").
inline std::map<QString, DataText> dataTexts(AppLocale locale) {
    QFile file(embeddedTextDataDir() + QLatin1Char('/') + textDataName(locale) + QStringLiteral(".json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    const auto doc = textdata::readDocument(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    EXPECT_TRUE(doc.has_value());
    if (!doc) return {};
    const auto joined = [](const textdata::Pieces& pieces) {
        std::string out;
        for (const auto& p : pieces)
            if (p.kind == textdata::Piece::Kind::Literal || p.kind == textdata::Piece::Kind::LinkText) out += p.text;
        return QString::fromStdString(out);
    };
    std::map<QString, DataText> out;
    for (const auto& flat : textdata::flatten(*doc)) {
        const QString key = QString::fromStdString(flat.key);
        if (flat.entry.kind != TextKind::Plural) {
            out[key] = {flat.entry.kind, joined(flat.entry.pieces)};
            continue;
        }
        for (int f = 0; f < kPluralFormCount; ++f)
            if (flat.entry.forms[f])
                out[key + QLatin1Char('#') + QString::fromLatin1(kPluralFormNames[f])] = {TextKind::Plural,
                                                                                          joined(*flat.entry.forms[f])};
    }
    return out;
}

// The keys of a data file whose text breaks a rule; `fault` tells whether a text breaks it.
template <typename Fault>
QStringList textsWhere(const std::map<QString, DataText>& texts, Fault fault) {
    QStringList out;
    for (const auto& [key, text] : texts)
        if (fault(key, text)) out << key + QStringLiteral(": ") + text.text;
    return out;
}

// The texts of `locale` whose layout differs from the English text of the same key: another count
// of question marks (`questionMark` in the language), straight double quotes or line breaks, or,
// for a plain text or map entry, a space at one end where English has none or the other way round.
inline QStringList layoutUnlikeEnglish(AppLocale locale, QChar questionMark) {
    const auto english = dataTexts(AppLocale::en);
    return textsWhere(dataTexts(locale), [&](const QString& key, const DataText& t) {
        const auto it = english.find(key);
        if (it == english.end()) return false;
        const QString& en = it->second.text;
        const bool plain = t.kind == TextKind::Plain || t.kind == TextKind::MapEntry;
        return t.text.count(questionMark) != en.count(QLatin1Char('?')) ||
               t.text.count(QLatin1Char('"')) != en.count(QLatin1Char('"')) ||
               t.text.count(QLatin1Char('\n')) != en.count(QLatin1Char('\n')) ||
               (plain && (t.text.endsWith(QLatin1Char(' ')) != en.endsWith(QLatin1Char(' ')) ||
                          t.text.startsWith(QLatin1Char(' ')) != en.startsWith(QLatin1Char(' '))));
    });
}

// ---- Checks every shipped language shares ----

// The language's file gives every key of the English tree but `leftToEnglish`, each in a form that
// fits it; loading it logs nothing; and every key of the tree gives a value.
inline void expectCompleteAndClean(AppLocale locale, const QStringList& leftToEnglish = {}) {
    SCOPED_TRACE(textDataName(locale).toStdString());
    QFile file(QDir(embeddedTextDataDir()).filePath(textDataName(locale) + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TextSchema& schema = TextSchema::tree();
    const auto read = TextCatalog::read(file.readAll(), languageCode(locale), schema);
    ASSERT_TRUE(read.has_value()) << read.error().toStdString();
    EXPECT_EQ(read->problems, QStringList());
    EXPECT_EQ(read->catalog->givenCount(), schema.size() - leftToEnglish.size());
    for (int id = 0; id < schema.size(); ++id)
        EXPECT_EQ(read->catalog->entry(id) == nullptr, leftToEnglish.contains(schema.key(id))) << schema.key(id).toStdString();

    LogCapture logs;
    const auto tree = loadShipped(locale);
    ASSERT_TRUE(tree);
    EXPECT_EQ(logs.lines(), QStringList());
    for (const QString& key : allKeys()) EXPECT_NE(shownText(*tree, key), QStringLiteral("<none>")) << key.toStdString();
}

// The texts that hold addresses: an https web address, a public IPv4 address then
// `<or>10.0.0.0/24`, a domain then `<or>` and a name within it, the https help page.
inline void expectAddressExamples(const Translations& t, const QString& orWord) {
    const auto& rule = t.pages().settings().routing().routeRule().rule();
    EXPECT_EQ(QUrl(rule.validUrlEx()).scheme(), QStringLiteral("https")) << rule.validUrlEx().toStdString();

    const QStringList cidr = rule.validIpCidrEx().split(orWord);
    ASSERT_EQ(cidr.size(), 2) << rule.validIpCidrEx().toStdString();
    const QHostAddress ip(cidr[0]);
    EXPECT_EQ(ip.protocol(), QHostAddress::IPv4Protocol);
    const bool privateUse = ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8"))) ||
                            ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12"))) ||
                            ip.isInSubnet(QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")));
    EXPECT_TRUE(ip.isGlobal() && !privateUse) << cidr[0].toStdString();
    EXPECT_EQ(cidr[1], QStringLiteral("10.0.0.0/24"));

    const QStringList domains = rule.validDomainEx().split(orWord);
    ASSERT_EQ(domains.size(), 2) << rule.validDomainEx().toStdString();
    EXPECT_TRUE(domains[1].endsWith(QLatin1Char('.') + domains[0])) << rule.validDomainEx().toStdString();

    EXPECT_EQ(QUrl(t.dialogs().noActiveProfile().helpBtn().url()).scheme(), QStringLiteral("https"));
}

// `intro.info`: the credit line naming Tavrik with the heart (U+2764 U+FE0F), then the source
// link, a piece, the licence link and a closing piece. Gives its spans.
inline QList<RichSpan> expectCreditLine(const Translations& t) {
    const QList<RichSpan> spans = t.intro().info(linkTo("source"), linkTo("license")).spans();
    EXPECT_EQ(spans.size(), 5);
    if (spans.size() != 5) return spans;
    EXPECT_TRUE(spans[0].text.contains(QStringLiteral("Tavrik"))) << spans[0].text.toStdString();
    EXPECT_TRUE(spans[0].text.contains(QString::fromUtf16(u"\u2764\uFE0F"))) << spans[0].text.toStdString();
    EXPECT_EQ(spans[1].link, QStringLiteral("source"));
    EXPECT_EQ(spans[3].link, QStringLiteral("license"));
    EXPECT_FALSE(spans[2].isLink() || spans[4].isLink());
    return spans;
}

// Span builders that record their calls ("tos=Terms of service") and link each span to their name.
class RecordingBuilders {
public:
    LinkSpanBuilder operator()(const QString& name) {
        return [this, name](const QString& text) {
            _calls << name + QLatin1Char('=') + text;
            return RichSpan{text, name};
        };
    }
    // The calls since the last read, in order.
    QStringList take() { return std::exchange(_calls, {}); }

private:
    QStringList _calls;
};

// ---- Plurals ----

// Whether a language's plural texts follow a rule of its own, or the fallback rule that writes a
// notice naming the language's code at each call.
enum class PluralRule { Own, Fallback };

inline constexpr PluralFormsGiven kAllPluralForms = {true, true, true, true, true, true};
inline constexpr PluralFormsGiven kZeroOneOther = {true, true, false, false, false, true};

struct PluralRow {
    qint64 n;
    PluralForm form;  // what the rule picks for n, of the forms given
    const char16_t* hour;
    const char16_t* day;
};

// `common.interval.hour` and `.day` through the typed tree and the dotted keys, and the form the
// rule picks of the forms `given`; with the fallback rule each of these five calls writes a notice
// naming the language's code, with a rule of its own none does.
inline void expectPlurals(const Translations& t, PluralRule rule, std::initializer_list<PluralRow> rows,
                          const PluralFormsGiven& given = kAllPluralForms) {
    const QString code = languageCode(t.locale());
    EXPECT_EQ(hasPluralRule(code), rule == PluralRule::Own) << code.toStdString();
    for (const PluralRow& row : rows) {
        SCOPED_TRACE(row.n);
        ConsoleCapture console;
        EXPECT_EQ(selectPluralForm(code, row.n, given), row.form);
        EXPECT_EQ(t.common().interval().hour(row.n), QString::fromUtf16(row.hour));
        EXPECT_EQ(t.common().interval().day(row.n), QString::fromUtf16(row.day));
        const QHash<QString, TextArg> args = {{QStringLiteral("n"), TextArg(row.n)}};
        EXPECT_EQ(callText(t, u"common.interval.hour", args), QString::fromUtf16(row.hour));
        EXPECT_EQ(callText(t, u"common.interval.day", args), QString::fromUtf16(row.day));
        EXPECT_EQ(console.messages().size(), rule == PluralRule::Own ? 0 : 5)
            << console.messages().join(QLatin1Char('\n')).toStdString();
        for (const QString& line : console.messages())
            EXPECT_TRUE(line.contains(QLatin1Char('[') + code + QLatin1Char(']'))) << line.toStdString();
    }
}

}  // namespace zarvo::test
