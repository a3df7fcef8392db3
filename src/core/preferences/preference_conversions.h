#pragma once

// Ready-made conversions between common value types and their stored forms, to pass to
// `PreferencesNotifier::create`; callers may add a validator or suggestions to what they return.

#include "core/model/enum_info.h"
#include "core/model/optional_range.h"
#include "core/model/region.h"
#include "core/preferences/preferences_notifier.h"
#include "utils/interval_in_seconds_converter.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zarvo {

// A decimal number as a text that always shows it is a decimal: 100.0, 100.5, 1e+21.
QString decimalText(double value);
// Two decimal texts joined by ",", as 868.0,668.0.
QString decimalPairText(double first, double second);
// Splits on ","; both of the first two parts must read as decimal numbers.
std::expected<std::pair<double, double>, QString> parseDecimalPair(const QString& text);
// ISO-8601, as 2024-01-05T13:45:00.000 (a trailing Z for UTC).
QString isoDateTimeText(const QDateTime& value);
// Reads ISO-8601 leniently (a blank may stand for the "T"); nothing when it does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// An enumeration stored by its value's name; a name that is no longer a value cannot be read.
template <DescribedEnum E>
PreferenceOptions<E, QString> storedByName() {
    PreferenceOptions<E, QString> o;
    o.mapTo = [](const E& v) { return EnumInfo<E>::name(v); };
    o.mapFrom = [](const QString& name) -> std::expected<E, QString> {
        if (auto v = enumFromName<E>(name)) return *v;
        return std::unexpected(QStringLiteral("no %1 named \"%2\"").arg(EnumInfo<E>::typeName(), name));
    };
    return o;
}

// An enumeration stored by its key text, read back as the first of `choices` whose key equals it.
template <class E>
PreferenceOptions<E, QString> storedByKey(std::vector<E> choices, std::function<QString(E)> keyOf) {
    PreferenceOptions<E, QString> o;
    o.mapTo = [keyOf](const E& v) { return keyOf(v); };
    o.mapFrom = [choices = std::move(choices), keyOf](const QString& key) -> std::expected<E, QString> {
        const auto it = std::find_if(choices.begin(), choices.end(), [&](E v) { return keyOf(v) == key; });
        if (it == choices.end()) return std::unexpected(QStringLiteral("no value with the key \"%1\"").arg(key));
        return *it;
    };
    return o;
}

// A range stored as its text form (10-30).
PreferenceOptions<OptionalRange, QString> storedAsRange(bool allowEmpty);

// A duration stored as whole seconds.
template <class Duration>
PreferenceOptions<Duration, qint64> storedAsSeconds() {
    PreferenceOptions<Duration, qint64> o;
    o.mapTo = [](const Duration& d) { return IntervalInSecondsConverter::toJson(d); };
    o.mapFrom = [](const qint64& seconds) -> std::expected<Duration, QString> {
        return IntervalInSecondsConverter::fromSeconds<Duration>(seconds);
    };
    return o;
}

// An optional date and time stored as ISO-8601 text; none has no stored form; a text that does not
// parse reads as none.
PreferenceOptions<std::optional<QDateTime>, std::optional<QString>> storedAsOptionalDateTime();

// An optional position stored as "x,y" (100.0,200.0); none has no stored form.
PreferenceOptions<std::optional<QPointF>, std::optional<QString>> storedAsOptionalPosition();

// A size stored as "width,height" (868.0,668.0).
PreferenceOptions<QSizeF, QString> storedAsSize();

// An optional region stored by name, none as the empty text.
PreferenceOptions<std::optional<Region>, QString> storedAsOptionalRegion();

}  // namespace zarvo
