#pragma once

#include <QString>

#include <algorithm>
#include <optional>

namespace zarvo {

// Describes a closed enumeration: its values in order, each value's name and the type's name.
// Specialise it next to the enumeration:
//
//   template <> struct EnumInfo<Region> {
//       static constexpr std::array values{Region::ir, ...};
//       static QString name(Region value);
//       static QString typeName() { return QStringLiteral("Region"); }
//   };
template <class E>
struct EnumInfo;

template <class E>
concept DescribedEnum = requires(E value) {
    EnumInfo<E>::values;
    { EnumInfo<E>::name(value) } -> std::convertible_to<QString>;
    { EnumInfo<E>::typeName() } -> std::convertible_to<QString>;
};

// The value of that name, or nothing.
template <DescribedEnum E>
std::optional<E> enumFromName(const QString& name) {
    const auto& values = EnumInfo<E>::values;
    const auto it = std::find_if(values.begin(), values.end(), [&](E v) { return EnumInfo<E>::name(v) == name; });
    if (it == values.end()) return std::nullopt;
    return *it;
}

// The text form of a value: the type's name, a dot and the value's name, as Region.ir.
template <DescribedEnum E>
QString enumText(E value) {
    return EnumInfo<E>::typeName() + QLatin1Char('.') + EnumInfo<E>::name(value);
}

}  // namespace zarvo
