#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <expected>

namespace zarvo {

// A regular expression written in ECMAScript syntax, matched as ECMAScript matches it without the
// unicode flag: "$" is the very end of the text, "." stops at \n, \r, U+2028 and U+2029, \s is
// ECMAScript's white space (U+00A0, U+FEFF and the Unicode spaces included), \d is 0 to 9, the
// case-insensitive form folds ASCII letters only, and every UTF-16 code unit is one character.
// The pattern is rewritten once into an equivalent PCRE2 pattern.
//
// Supported: literals, escapes (\d \D \s \S \w \W \uXXXX and escaped punctuation), classes with
// ranges, groups including (?: (?= (?! (?<= (?<!, alternation, quantifiers and the anchors ^ $.
class EcmaRegex {
public:
    EcmaRegex(QStringView pattern, bool ignoreCase = false);

    // Whether the pattern matches `text` (with its own anchors deciding how much of it).
    bool matches(QStringView text) const;

    // False when the pattern uses something outside the supported set; it then matches nothing.
    bool isValid() const { return _error.isEmpty(); }
    const QString& error() const { return _error; }
    // The rewritten pattern.
    QString pcrePattern() const { return _regex.pattern(); }

    static std::expected<QString, QString> translate(QStringView pattern, bool ignoreCase);

private:
    QRegularExpression _regex;
    QString _error;
};

// ECMAScript's white space and line terminators, the set of \s and String.prototype.trim.
bool isEcmaWhiteSpace(char16_t c);

// Removes ECMAScript white space at both ends.
QString ecmaTrim(QStringView text);

}  // namespace zarvo
