/*
 * Converts an optional pair of 64-bit bounds to and from text. parse splits its input at hyphens
 * and hands the pieces to parseRangeInteger, whose error text it returns unchanged; tryParse drops
 * that text.
 */
#include "core/model/optional_range.h"

#include <QStringList>

#include <limits>

namespace zarvo {

namespace {

QString boundText(const std::optional<qint64>& bound) {
    return bound ? QString::number(*bound) : QStringLiteral("null");
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9') v = u - u'0';
    else if (u >= u'a' && u <= u'f') v = 10 + (u - u'a');
    else if (u >= u'A' && u <= u'F') v = 10 + (u - u'A');
    // A letter is valid only in base 16: "a" gives 10, which base 10 turns into -1.
    return v < base ? v : -1;
}

}  // namespace

std::expected<qint64, QString> parseRangeInteger(const QString& piece) {
    const QString text = piece.trimmed();
    const auto fail = [&] { return std::unexpected(QStringLiteral("Invalid number: \"%1\"").arg(piece)); };
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the sign or prefix, as with "", "+" or "0x".
    if (i >= text.size()) return fail();
    // Accumulate as a negative number, so the lowest value fits.
    const qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0) return fail();
        // Checked before multiplying, since signed overflow is undefined. Division truncates
        // toward zero, so the limit is exact: in base 10, after -922337203685477580 the digit 8
        // still fits and gives the lowest value, while 9 fails.
        if (value < (lowest + d) / base) return fail();
        value = value * base - d;
    }
    if (negative) return value;
    // The lowest value has no positive counterpart in 64 bits, so it is accepted only with a minus
    // sign.
    if (value == lowest) return fail();
    return -value;
}

QString OptionalRange::format() const {
    QStringList parts;
    if (min) parts << QString::number(*min);
    if (max) parts << QString::number(*max);
    return parts.join(QLatin1Char('-'));
}

QString OptionalRange::present(const TextLookup& texts) const {
    const QString text = format();
    return text.isEmpty() ? texts(QStringLiteral("common.notSet")) : text;
}

std::expected<OptionalRange, QString> OptionalRange::parse(const QString& input, bool allowEmpty) {
    // Empty pieces are kept, so "5-" yields "5" and "" and fails on the second piece. "-5" fails
    // on its empty first piece.
    const QStringList pieces = input.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    // Only a truly empty input counts as not set; a lone space goes on to the number parser and
    // fails there.
    if (pieces.size() == 1 && pieces[0].isEmpty() && allowEmpty) return OptionalRange{};
    if (pieces.size() > 2) return std::unexpected(QStringLiteral("Invalid range: ") + input);
    auto first = parseRangeInteger(pieces[0]);
    if (!first) return std::unexpected(first.error());
    if (pieces.size() == 1) return OptionalRange{*first, std::nullopt};
    auto second = parseRangeInteger(pieces[1]);
    if (!second) return std::unexpected(second.error());
    return OptionalRange{*first, *second};
}

std::optional<OptionalRange> OptionalRange::tryParse(const QString& input, bool allowEmpty) {
    auto parsed = parse(input, allowEmpty);
    if (!parsed) return std::nullopt;
    return *parsed;
}

QString OptionalRange::toJson() const {
    return QStringLiteral("{\"min\":%1,\"max\":%2}").arg(boundText(min), boundText(max));
}

QString OptionalRange::toString() const {
    return QStringLiteral("OptionalRange(min: %1, max: %2)").arg(boundText(min), boundText(max));
}

}  // namespace zarvo
