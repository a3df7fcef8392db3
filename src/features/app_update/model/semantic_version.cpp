/*
 * Reads semantic versions and orders them by precedence. A regular expression checks the form and
 * splits the text, after which the three numbers and the list of pre-release identifiers are
 * stored apart. The comparison relies on what the pattern guarantees, above all that numeric
 * identifiers have no leading zeros.
 */
#include "features/app_update/model/semantic_version.h"

#include <QRegularExpression>

namespace zarvo {

namespace {

bool isNumeric(const QString& part) {
    if (part.isEmpty()) return false;
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII.
    for (const QChar c : part)
        if (!c.isDigit() || c.unicode() > 0x7f) return false;
    return true;
}

std::strong_ordering compareIdentifiers(const QString& a, const QString& b) {
    const bool an = isNumeric(a);
    const bool bn = isNumeric(b);
    if (an && bn) {
        // Without leading zeros the longer number is the greater: "9" against "10" is decided by 1
        // < 2 digits. Numbers of any length compare this way without a conversion that could
        // overflow.
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // A numeric identifier comes before one with letters, so "1.0.0-1" is older than
    // "1.0.0-alpha".
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    // All three numbers are required and none may start with a needless zero, so "1.2", "01.2.3"
    // and "v1.2.3" give none.
    static const QRegularExpression pattern(QStringLiteral(
        "^(0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)"
        "(?:-((?:0|[1-9]\\d*|\\d*[A-Za-z-][0-9A-Za-z-]*)(?:\\.(?:0|[1-9]\\d*|\\d*[A-Za-z-][0-9A-Za-z-]*))*))?"
        "(?:\\+([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    SemanticVersion v;
    bool ok = false;
    v.major = match.captured(1).toULongLong(&ok);
    // The pattern sets no limit on digits, so a number beyond 64 bits matches it and is refused
    // here.
    if (!ok) return std::nullopt;
    v.minor = match.captured(2).toULongLong(&ok);
    if (!ok) return std::nullopt;
    v.patch = match.captured(3).toULongLong(&ok);
    if (!ok) return std::nullopt;
    if (match.hasCaptured(4) && !match.captured(4).isEmpty()) v.preRelease = match.captured(4).split(QLatin1Char('.'));
    v.build = match.captured(5);
    return v;
}

std::strong_ordering SemanticVersion::compare(const SemanticVersion& other) const {
    if (const auto c = major <=> other.major; c != 0) return c;
    if (const auto c = minor <=> other.minor; c != 0) return c;
    if (const auto c = patch <=> other.patch; c != 0) return c;
    if (preRelease.isEmpty() || other.preRelease.isEmpty()) {
        if (preRelease.isEmpty() == other.preRelease.isEmpty()) return std::strong_ordering::equal;
        return preRelease.isEmpty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    for (qsizetype i = 0; i < preRelease.size() && i < other.preRelease.size(); ++i)
        if (const auto c = compareIdentifiers(preRelease[i], other.preRelease[i]); c != 0) return c;
    // All shared identifiers are equal here, so the longer list is the newer: "1.0.0-beta" comes
    // before "1.0.0-beta.1".
    return preRelease.size() <=> other.preRelease.size();
}

}  // namespace zarvo
