#pragma once

// How the value types of preferences map to the kinds the store keeps, and the names of those
// types in log lines.

#include "core/model/enum_info.h"
#include "core/preferences/preferences_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <limits>
#include <optional>

namespace zarvo {

// The message of a write whose value has no stored form (none included).
inline QString invalidTypeMessage() { return QStringLiteral("Invalid Type"); }

// StoredForm<V>: `toStored` gives the stored value, or nothing when V's value has no stored form;
// `fromStored` reads a stored value as V, or says why it cannot.
template <class V>
struct StoredForm;

template <>
struct StoredForm<bool> {
    static std::optional<StoredValue> toStored(bool v) { return StoredValue(v); }
    static std::expected<bool, QString> fromStored(const StoredValue& s) {
        if (const auto* b = std::get_if<bool>(&s)) return *b;
        return std::unexpected(QStringLiteral("stored value is not a boolean"));
    }
};

template <>
struct StoredForm<qint64> {
    static std::optional<StoredValue> toStored(qint64 v) { return StoredValue(v); }
    static std::expected<qint64, QString> fromStored(const StoredValue& s) {
        if (const auto* i = std::get_if<qint64>(&s)) return *i;
        return std::unexpected(QStringLiteral("stored value is not an integer"));
    }
};

template <>
struct StoredForm<int> {
    static std::optional<StoredValue> toStored(int v) { return StoredValue(static_cast<qint64>(v)); }
    static std::expected<int, QString> fromStored(const StoredValue& s) {
        const auto* i = std::get_if<qint64>(&s);
        if (!i) return std::unexpected(QStringLiteral("stored value is not an integer"));
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
            return std::unexpected(QStringLiteral("stored integer is out of range"));
        return static_cast<int>(*i);
    }
};

template <>
struct StoredForm<double> {
    static std::optional<StoredValue> toStored(double v) { return StoredValue(v); }
    static std::expected<double, QString> fromStored(const StoredValue& s) {
        if (const auto* d = std::get_if<double>(&s)) return *d;
        return std::unexpected(QStringLiteral("stored value is not a double"));
    }
};

template <>
struct StoredForm<QString> {
    static std::optional<StoredValue> toStored(const QString& v) { return StoredValue(v); }
    static std::expected<QString, QString> fromStored(const StoredValue& s) {
        if (const auto* t = std::get_if<QString>(&s)) return *t;
        return std::unexpected(QStringLiteral("stored value is not a text"));
    }
};

// A list of texts is one text: the items joined with ";".
template <>
struct StoredForm<QStringList> {
    static std::optional<StoredValue> toStored(const QStringList& v) { return StoredValue(v.join(QLatin1Char(';'))); }
    static std::expected<QStringList, QString> fromStored(const StoredValue& s) {
        if (const auto* t = std::get_if<QString>(&s)) return t->split(QLatin1Char(';'));
        return std::unexpected(QStringLiteral("stored value is not a text"));
    }
};

// None has no stored form; a present value is stored as itself.
template <class V>
    requires requires { StoredForm<V>::toStored(std::declval<V>()); }
struct StoredForm<std::optional<V>> {
    static std::optional<StoredValue> toStored(const std::optional<V>& v) {
        if (!v) return std::nullopt;
        return StoredForm<V>::toStored(*v);
    }
    static std::expected<std::optional<V>, QString> fromStored(const StoredValue& s) {
        auto v = StoredForm<V>::fromStored(s);
        if (!v) return std::unexpected(v.error());
        return std::optional<V>(std::move(*v));
    }
};

template <class V>
concept HasStoredForm = requires(const V& v, const StoredValue& s) {
    { StoredForm<V>::toStored(v) } -> std::same_as<std::optional<StoredValue>>;
    StoredForm<V>::fromStored(s);
};

// The name of a preference's value type in log lines: bool, int, double, String, List<String>,
// the enumeration's name, and a trailing "?" for optional values.
template <class V>
QString preferenceTypeName() {
    if constexpr (std::is_same_v<V, bool>) return QStringLiteral("bool");
    else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, qint64>) return QStringLiteral("int");
    else if constexpr (std::is_same_v<V, double>) return QStringLiteral("double");
    else if constexpr (std::is_same_v<V, QString>) return QStringLiteral("String");
    else if constexpr (std::is_same_v<V, QStringList>) return QStringLiteral("List<String>");
    else if constexpr (std::is_same_v<V, QDateTime>) return QStringLiteral("DateTime");
    else if constexpr (DescribedEnum<V>) return EnumInfo<V>::typeName();
    else if constexpr (requires { typename V::value_type; requires std::is_same_v<V, std::optional<typename V::value_type>>; })
        return preferenceTypeName<typename V::value_type>() + QLatin1Char('?');
    else return state::shortTypeName(typeid(V));
}

}  // namespace zarvo
