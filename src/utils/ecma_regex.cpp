/*
 * Rewrites ECMAScript patterns for PCRE2, and tests and trims text by ECMAScript's white space.
 * Translator walks the pattern once with a single cursor and holds sets of characters as ranges of
 * UTF-16 units, written out as classes of hex codes, so that \s, \d, \w and the dot do not depend
 * on PCRE2's own definitions. A construct it refuses throws; translate() turns that into an error
 * text, which the EcmaRegex constructor stores. matches() looks at that error before it uses the
 * compiled pattern.
 */
#include "utils/ecma_regex.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zarvo {

namespace {

using Range = std::pair<char16_t, char16_t>;
using Ranges = std::vector<Range>;

// Built on the first call, so the set is ready even if isEcmaWhiteSpace runs while other static
// objects are still being initialised.
const Ranges& whiteSpaceRanges() {
    static const Ranges ranges{{0x09, 0x0D}, {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680},
                               {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F},
                               {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
    return ranges;
}

const Ranges digitRanges{{u'0', u'9'}};
const Ranges wordRanges{{u'0', u'9'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}};
const Ranges lineTerminators{{0x0A, 0x0A}, {0x0D, 0x0D}, {0x2028, 0x2029}};

// Sorted, merged ranges.
Ranges normalise(Ranges r) {
    std::sort(r.begin(), r.end());
    Ranges out;
    for (const auto& x : r) {
        // The + 1 also joins ranges that only touch: a-c and d-f become a-f.
        if (!out.empty() && int(x.first) <= int(out.back().second) + 1)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    return out;
}

// Needs sorted ranges without overlaps, as normalise returns them, since it only fills the gaps
// between neighbours. The digits 0x30-0x39 give 0x00-0x2F and 0x3A-0xFFFF; an empty set gives
// every unit.
Ranges complement(const Ranges& sorted) {
    Ranges out;
    // An int, because a range that ends at 0xFFFF moves it to 0x10000; as a char16_t it would wrap
    // to 0 and the check after the loop would add the full range.
    int next = 0;
    for (const auto& [lo, hi] : sorted) {
        if (lo > next) out.push_back({char16_t(next), char16_t(lo - 1)});
        next = hi + 1;
    }
    if (next <= 0xFFFF) out.push_back({char16_t(next), char16_t(0xFFFF)});
    return out;
}

// Adds the other case of every ASCII letter in the set.
Ranges withAsciiCases(Ranges r) {
    // The loop runs over a copy, since push_back on r may move its elements.
    const Ranges original = r;
    for (const auto& [lo, hi] : original) {
        for (auto [a, z, delta] : {std::tuple{u'a', u'z', -32}, std::tuple{u'A', u'Z', 32}}) {
            // Only the part of the range that lies within the letters is shifted. X-c (0x58-0x63)
            // holds X-Z and a-c, so x-z and A-C are added.
            const int from = std::max<int>(lo, a);
            const int to = std::min<int>(hi, z);
            if (from <= to) r.push_back({char16_t(from + delta), char16_t(to + delta)});
        }
    }
    return normalise(std::move(r));
}

QString hex(char16_t c) { return QStringLiteral("\\x{%1}").arg(int(c), 0, 16); }

QString classText(const Ranges& ranges) {
    // PCRE2 does not read "[]" as an empty class, so an empty set is written as an empty negative
    // lookahead, which fails everywhere.
    if (ranges.empty()) return QStringLiteral("(?!)");
    QString out = QStringLiteral("[");
    for (const auto& [lo, hi] : ranges) {
        out += hex(lo);
        if (hi != lo) out += QLatin1Char('-') + hex(hi);
    }
    return out + QLatin1Char(']');
}

// The set of a class escape (\d, \s, \w and their negations), or nothing for other escapes.
std::optional<Ranges> escapeSet(QChar c) {
    switch (c.unicode()) {
    case u'd': return digitRanges;
    case u'D': return complement(digitRanges);
    case u's': return whiteSpaceRanges();
    case u'S': return complement(whiteSpaceRanges());
    case u'w': return wordRanges;
    case u'W': return complement(wordRanges);
    default: return std::nullopt;
    }
}

// Rewrites an ECMAScript pattern; an unsupported construct throws std::invalid_argument, which
// `translate` turns into its error.
class Translator {
public:
    Translator(QStringView pattern, bool ignoreCase) : _p(pattern), _ignoreCase(ignoreCase) {}

    // Every branch must move _i past what it has read, or the loop would not end. The cursor is
    // not reset, so a Translator serves for one run.
    QString run() {
        QString out;
        while (_i < _p.size()) {
            const QChar c = _p[_i];
            if (c == u'\\') {
                out += escapeOutside();
            } else if (c == u'[') {
                out += characterClass();
            } else if (c == u'.') {
                ++_i;
                // Spelled out as a class because the dot of PCRE2 excludes other line ends by
                // default than ECMAScript's four.
                out += classText(complement(lineTerminators));
            } else if (c == u'$') {
                ++_i;
                // In PCRE2 a plain "$" also matches before a line feed that ends the text; \z does
                // not.
                out += QStringLiteral("\\z");
            } else if (c == u'(' && _i + 1 < _p.size() && _p[_i + 1] == u'?') {
                out += groupOpening();
            } else if (c == u'{') {
                out += quantifierBraces();
            } else {
                ++_i;
                out += literal(c.unicode());
            }
        }
        return out;
    }

private:
    QString literal(char16_t c) const {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        // Case is folded here and not by a PCRE2 option, which would fold letters beyond ASCII
        // too: k becomes [\x{4b}\x{6b}].
        if (_ignoreCase && letter) return classText(withAsciiCases({{c, c}}));
        if (c == u'^' || c == u'|' || c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u'?')
            return QString(QChar(c));
        return classText({{c, c}});
    }

    QString groupOpening() {
        // "(?:", "(?=", "(?!", "(?<=", "(?<!" copied as they are.
        for (const char* opener : {"(?<=", "(?<!", "(?:", "(?=", "(?!"}) {
            const QLatin1StringView o(opener);
            if (_p.mid(_i).startsWith(o)) {
                _i += o.size();
                return QString(o);
            }
        }
        // Reached by named groups, for instance, as "(?<" is accepted only with "=" or "!" after
        // it.
        throw std::invalid_argument("unsupported group");
    }

    // Copies everything from "{" to the next "}" unchanged. As a literal, the brace would become a
    // class of its own and the repetition would be lost.
    QString quantifierBraces() {
        const qsizetype end = _p.indexOf(u'}', _i);
        if (end < 0) throw std::invalid_argument("unclosed quantifier");
        const QString text = _p.mid(_i, end - _i + 1).toString();
        _i = end + 1;
        return text;
    }

    // One character of an escape (\uXXXX or an escaped character) at _i, which points after "\".
    char16_t escapedCharacter() {
        const QChar c = _p[_i];
        // _i is at the "u" and the four digits end at _i + 4, which must still lie inside the
        // pattern. With fewer digits, the "u" falls through to the letters refused below.
        if (c == u'u' && _i + 4 < _p.size()) {
            bool ok = false;
            const int code = _p.mid(_i + 1, 4).toString().toInt(&ok, 16);
            if (ok) {
                _i += 5;
                return char16_t(code);
            }
        }
        static const QString controls = QStringLiteral("tnvfr");
        static const char16_t controlCodes[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D};
        if (const auto k = controls.indexOf(c); k >= 0) {
            ++_i;
            // The position in `controls` selects the code: "v" is at 2, which gives 0x0B.
            return controlCodes[k];
        }
        // Letters and digits left over here, such as \b, \B, \x or a back reference like \1, have
        // meanings that are not rewritten, so they are refused instead of being read as plain
        // characters.
        if (c.isLetterOrNumber()) throw std::invalid_argument("unsupported escape");
        ++_i;
        return c.unicode();
    }

    QString escapeOutside() {
        ++_i;
        if (_i >= _p.size()) throw std::invalid_argument("trailing backslash");
        if (auto set = escapeSet(_p[_i])) {
            ++_i;
            return classText(normalise(*set));
        }
        return literal(escapedCharacter());
    }

    // Collects the atoms up to "]" into one set. A "]" straight after the opening closes the
    // class, so "[]" matches nothing and "[^]" matches any one unit.
    QString characterClass() {
        ++_i;  // "["
        bool negated = false;
        if (_i < _p.size() && _p[_i] == u'^') {
            negated = true;
            ++_i;
        }
        Ranges set;
        while (true) {
            if (_i >= _p.size()) throw std::invalid_argument("unclosed class");
            if (_p[_i] == u']') {
                ++_i;
                break;
            }
            // One atom: a character, or a set escape.
            auto atom = classAtom();
            if (atom.set) {
                set.insert(set.end(), atom.set->begin(), atom.set->end());
                continue;
            }
            const char16_t lo = atom.character;
            // A "-" just before "]" is no range, so "[a-]" holds "a" and "-". After a set escape
            // the loop has already moved on, so the "-" in "[\d-z]" is read as an atom of its own.
            if (_i + 1 < _p.size() && _p[_i] == u'-' && _p[_i + 1] != u']') {
                ++_i;
                auto upper = classAtom();
                if (upper.set) throw std::invalid_argument("class escape as a range bound");
                if (upper.character < lo) throw std::invalid_argument("range out of order");
                set.push_back({lo, upper.character});
            } else {
                set.push_back({lo, lo});
            }
        }
        set = normalise(std::move(set));
        // Cases are added before the negation. The other way round, "[^a]" would keep "A" and then
        // gain "a" back from it.
        if (_ignoreCase) set = withAsciiCases(std::move(set));
        if (negated) set = complement(set);
        return classText(set);
    }

    // `character` counts only while `set` is empty.
    struct Atom {
        char16_t character = 0;
        std::optional<Ranges> set;
    };

    // Expects _i inside the pattern; both calls in characterClass check that first.
    Atom classAtom() {
        const QChar c = _p[_i];
        if (c != u'\\') {
            ++_i;
            return {c.unicode(), std::nullopt};
        }
        ++_i;
        if (_i >= _p.size()) throw std::invalid_argument("trailing backslash");
        if (auto set = escapeSet(_p[_i])) {
            ++_i;
            return {0, std::move(set)};
        }
        return {escapedCharacter(), std::nullopt};
    }

    QStringView _p;
    qsizetype _i = 0;
    bool _ignoreCase;
};

}  // namespace

bool isEcmaWhiteSpace(char16_t c) {
    for (const auto& [lo, hi] : whiteSpaceRanges())
        if (c >= lo && c <= hi) return true;
    return false;
}

// Text of white space alone moves `begin` up to `end` and gives an empty string.
QString ecmaTrim(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaWhiteSpace(text[begin].unicode())) ++begin;
    while (end > begin && isEcmaWhiteSpace(text[end - 1].unicode())) --end;
    return text.mid(begin, end - begin).toString();
}

std::expected<QString, QString> EcmaRegex::translate(QStringView pattern, bool ignoreCase) {
    try {
        // The translator only views the pattern, which stays alive for the length of this call.
        return Translator(pattern, ignoreCase).run();
    } catch (const std::invalid_argument& e) {
        return std::unexpected(QString::fromUtf8(e.what()));
    }
}

EcmaRegex::EcmaRegex(QStringView pattern, bool ignoreCase) {
    auto translated = translate(pattern, ignoreCase);
    if (!translated) {
        _error = translated.error();
        return;
    }
    _regex.setPattern(*translated);
    // The translation does not check the structure of the whole pattern: parentheses are copied
    // one by one, so an unbalanced "(a" is found only here.
    if (!_regex.isValid()) {
        _error = _regex.errorString();
        return;
    }
    _regex.optimize();
}

bool EcmaRegex::matches(QStringView text) const {
    // After a refused translation _regex still has its default empty pattern, which would match
    // any text.
    if (!isValid()) return false;
    // ECMAScript sees the two halves of a surrogate pair as two characters, each in U+D800..U+DFFF.
    // PCRE2 would see one character above U+FFFF, so each half is matched as a private-use
    // character instead, which the patterns treat alike: outside the white space, line
    // terminators, ASCII and every class bound but U+FFFF.
    const bool hasSurrogates =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    if (!hasSurrogates) return _regex.match(text).hasMatch();
    QString copy = text.toString();
    for (QChar& c : copy)
        if (c.isSurrogate()) c = QChar(0xE000);
    // A character written as a surrogate pair has become two, so "^..$" matches it and "^.$" does
    // not.
    return _regex.match(copy).hasMatch();
}

}  // namespace zarvo
