#pragma once

#include <QString>

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace zarvo::state {

// The short, namespace-free name of a type, as "AnalyticsController".
QString shortTypeName(const std::type_info& type);

template <class T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<QString>;
};

// The text form of a value for log lines: its own text form when it has one, else the text of
// plain values, else "Instance of 'Type'".
template <class T>
QString describe(const T& value) {
    if constexpr (HasToString<T>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QString::fromStdString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (requires { typename T::element_type; } &&
                         std::is_convertible_v<T, bool>) {
        if (!value) return QStringLiteral("null");
        return QStringLiteral("Instance of '%1'").arg(shortTypeName(typeid(*value)));
    } else if constexpr (requires { value.has_value(); *value; }) {
        if (!value.has_value()) return QStringLiteral("null");
        return describe(*value);
    } else {
        return QStringLiteral("Instance of '%1'").arg(shortTypeName(typeid(T)));
    }
}

}  // namespace zarvo::state
