/*
 * Converts typed values to preference texts and back. The storedAs functions each return a mapTo
 * for writing and a mapFrom for reading, several of them built on the text helpers that come
 * first. Text that cannot be read gives an error, except for a date and time, where it counts as
 * absent.
 */
#include "core/preferences/preference_conversions.h"

#include <QLocale>

#include <cmath>

namespace zarvo {

// Whole numbers keep a decimal part and others get the shortest digits that read back to the same
// value: 800 gives 800.0, 0.1 gives 0.1. From 1e21 on, the exponent form is used.
QString decimalText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString decimalPairText(double first, double second) {
    return decimalText(first) + QLatin1Char(',') + decimalText(second);
}

// Splits at commas and reads the first two pieces, so 1.5,2 gives 1.5 and 2, and pieces after the
// second are ignored. The C locale keeps the point as decimal sign whatever the user's language.
std::expected<std::pair<double, double>, QString> parseDecimalPair(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2) return std::unexpected(QStringLiteral("expected two numbers joined by \",\""));
    bool okFirst = false;
    bool okSecond = false;
    const double first = QLocale::c().toDouble(parts[0].trimmed(), &okFirst);
    const double second = QLocale::c().toDouble(parts[1].trimmed(), &okSecond);
    if (!okFirst || !okSecond) return std::unexpected(QStringLiteral("not a decimal number"));
    return std::pair{first, second};
}

QString isoDateTimeText(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    const QString trimmed = text.trimmed();
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // Index 10 is the place right after yyyy-MM-dd. If the first read fails and a blank stands
    // there, it is replaced by T and the text is read again.
    if (!parsed.isValid() && trimmed.size() > 10 && trimmed[10] == u' ') {
        QString withT = trimmed;
        withT[10] = u'T';
        parsed = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

PreferenceOptions<OptionalRange, QString> storedAsRange(bool allowEmpty) {
    PreferenceOptions<OptionalRange, QString> o;
    o.mapTo = [](const OptionalRange& r) { return r.format(); };
    // The flag is captured by value because the function outlives this call. When it is false, an
    // empty range is still written as the empty text, but reading that text fails.
    o.mapFrom = [allowEmpty](const QString& text) { return OptionalRange::parse(text, allowEmpty); };
    return o;
}

PreferenceOptions<std::optional<QDateTime>, std::optional<QString>> storedAsOptionalDateTime() {
    PreferenceOptions<std::optional<QDateTime>, std::optional<QString>> o;
    o.mapTo = [](const std::optional<QDateTime>& v) -> std::optional<QString> {
        if (!v) return std::nullopt;
        return isoDateTimeText(*v);
    };
    o.mapFrom = [](const std::optional<QString>& text) -> std::expected<std::optional<QDateTime>, QString> {
        if (!text) return std::nullopt;
        // An unreadable text becomes a successful read of an absent value, not an error.
        return parseIsoDateTime(*text);
    };
    return o;
}

PreferenceOptions<std::optional<QPointF>, std::optional<QString>> storedAsOptionalPosition() {
    PreferenceOptions<std::optional<QPointF>, std::optional<QString>> o;
    o.mapTo = [](const std::optional<QPointF>& p) -> std::optional<QString> {
        if (!p) return std::nullopt;
        return decimalPairText(p->x(), p->y());
    };
    // Absent text is an absent position, while malformed text is an error, so the two stay
    // distinct.
    o.mapFrom = [](const std::optional<QString>& text) -> std::expected<std::optional<QPointF>, QString> {
        if (!text) return std::nullopt;
        auto pair = parseDecimalPair(*text);
        if (!pair) return std::unexpected(pair.error());
        return QPointF(pair->first, pair->second);
    };
    return o;
}

// A size has no absent form, so a text without two numbers is an error.
PreferenceOptions<QSizeF, QString> storedAsSize() {
    PreferenceOptions<QSizeF, QString> o;
    o.mapTo = [](const QSizeF& s) { return decimalPairText(s.width(), s.height()); };
    o.mapFrom = [](const QString& text) -> std::expected<QSizeF, QString> {
        auto pair = parseDecimalPair(text);
        if (!pair) return std::unexpected(pair.error());
        return QSizeF(pair->first, pair->second);
    };
    return o;
}

PreferenceOptions<std::optional<Region>, QString> storedAsOptionalRegion() {
    PreferenceOptions<std::optional<Region>, QString> o;
    o.mapTo = [](const std::optional<Region>& r) { return r ? EnumInfo<Region>::name(*r) : QString(); };
    o.mapFrom = [](const QString& name) -> std::expected<std::optional<Region>, QString> {
        // The empty text is what mapTo writes for no region, so it is handled before the name
        // lookup, which would otherwise turn it into an error.
        if (name.isEmpty()) return std::nullopt;
        if (auto r = enumFromName<Region>(name)) return r;
        return std::unexpected(QStringLiteral("no Region named \"%1\"").arg(name));
    };
    return o;
}

}  // namespace zarvo
