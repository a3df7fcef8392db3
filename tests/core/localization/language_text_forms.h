#pragma once

// Helpers of the per-language text tests: the texts a shipped data file holds, read as data for
// the checks of a language's text form; the console notices of the plural rules; the keys that
// read the same as in English.

#include "core/localization/text_data_format.h"
#include "core/localization/text_schema.h"
#include "core/localization/translations_loader.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace zarvo::test {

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

// The plain texts and map entries of `tree` that read the same as in English.
inline QStringList keysEqualToEnglish(const Translations& tree) {
    const auto english = loadTranslations(AppLocale::en);
    EXPECT_TRUE(english.has_value());
    const TextSchema& schema = TextSchema::tree();
    QStringList out;
    for (int id = 0; id < schema.size(); ++id) {
        const TextKind kind = schema.kind(id);
        if ((kind == TextKind::Plain || kind == TextKind::MapEntry) && tree.text(id) == (*english)->text(id))
            out << schema.key(id);
    }
    return out;
}

// Collects the console messages (the notices of the plural rules) written while alive.
class ConsoleNotices {
public:
    ConsoleNotices() : _previous(qInstallMessageHandler(&ConsoleNotices::record)) { lines().clear(); }
    ~ConsoleNotices() { qInstallMessageHandler(_previous); }
    ConsoleNotices(const ConsoleNotices&) = delete;
    ConsoleNotices& operator=(const ConsoleNotices&) = delete;

    const QStringList& captured() const { return lines(); }
    void clear() { lines().clear(); }

private:
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }

    QtMessageHandler _previous;
};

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

// The texts of common.interval.hour and common.interval.day for a count.
struct IntervalRow {
    qint64 n;
    const char16_t* hour;
    const char16_t* day;
};

// Expects the interval texts of each row, typed and by dotted key, and the console notices their
// reading writes: one per call naming `noticeCode`, or none when `noticeCode` is empty.
inline void expectIntervals(const Translations& t, std::initializer_list<IntervalRow> rows, const QString& noticeCode) {
    const auto dayFunction = t[u"common.interval.day"];
    ASSERT_TRUE(dayFunction && std::holds_alternative<TextFunction>(*dayFunction));
    ConsoleNotices notices;
    for (const IntervalRow& row : rows) {
        SCOPED_TRACE(row.n);
        notices.clear();
        EXPECT_EQ(t.common().interval().hour(row.n), QString::fromUtf16(row.hour));
        EXPECT_EQ(t.common().interval().day(row.n), QString::fromUtf16(row.day));
        EXPECT_EQ(std::get<TextFunction>(*dayFunction)
                      .call({{QStringLiteral("n"), TextArg(row.n)}})
                      .value_or(QStringLiteral("<refused>")),
                  QString::fromUtf16(row.day));
        if (noticeCode.isEmpty()) {
            EXPECT_TRUE(notices.captured().isEmpty()) << notices.captured().join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(notices.captured().size(), 3);
        for (const QString& line : notices.captured())
            EXPECT_TRUE(line.contains(QLatin1Char('[') + noticeCode + QLatin1Char(']'))) << line.toStdString();
    }
}

}  // namespace zarvo::test
