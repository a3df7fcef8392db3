#pragma once

// The rules of the setting dialogs that do not need a widget: suggestions of the input dialog,
// the text dialog's check, the slider's stops, and the text form of a typed value.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>

namespace zarvo::ui {

// The suggestions for the typed text: the values whose lower-case form contains the lower-case
// text, in their order; when fewer than two match, the text itself followed by every value that
// differs from it.
QStringList settingSuggestions(const QStringList& values, const QString& text);

// The text dialog's check: a text that is empty or only white space gets `emptyMessage`;
// otherwise the validator decides (none: valid).
std::optional<QString> settingTextError(const QString& text,
                                        const std::function<std::optional<QString>(QString)>& validator,
                                        const QString& emptyMessage);

// The slider of the interval dialog: 1 to 60 in 60 divisions, so 61 stops 59/60 apart.
struct SliderScale {
    static constexpr double minimum = 1.0;
    static constexpr double maximum = 60.0;
    static constexpr int divisions = 60;

    static double valueAt(int stop);
    // The nearest stop; values outside the range stand at the nearest end.
    static int stopOf(double value);
};

// The text form of a setting value: a text as it is, numbers in Western digits, and any other
// type through a `settingTextOf(value)` found beside the type (argument-dependent lookup), else
// what QVariant makes of it.
template <class T>
QString settingValueText(const T& value) {
    if constexpr (requires { { settingTextOf(value) } -> std::convertible_to<QString>; })
        return settingTextOf(value);
    else if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else
        return QVariant::fromValue(value).toString();
}

}  // namespace zarvo::ui
