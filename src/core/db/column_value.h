#pragma once

#include "core/db/date_time_codec.h"
#include "core/model/enum_info.h"

#include <QDateTime>
#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace zarvo::db {

// One column of a partial row: absent (the column is not written) or present with a value. For a
// nullable column T is std::optional<...>, so a present value may be null.
template <class T>
class Value {
public:
    Value() = default;
    template <class U>
        requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, Value>)
    Value(U&& v) : _value(std::in_place, std::forward<U>(v)) {}

    static Value absent() { return Value(); }

    bool present() const { return _value.has_value(); }
    const T& value() const { return *_value; }

    bool operator==(const Value&) const = default;

private:
    std::optional<T> _value;
};

// Text of one stored value, as partial rows and row records print it.
inline QString valueText(const QString& v) { return v; }
inline QString valueText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString valueText(qint64 v) { return QString::number(v); }
inline QString valueText(int v) { return QString::number(v); }
inline QString valueText(const QDateTime& v) { return dateTimeText(v); }
inline QString valueText(Duration v) { return durationText(v); }
template <class E>
    requires requires(E e) { enumText(e); }
QString valueText(E v) {
    return enumText(v);
}
template <class T>
QString valueText(const std::optional<T>& v) {
    return v ? valueText(*v) : QStringLiteral("null");
}
template <class T>
QString valueText(const Value<T>& v) {
    return v.present() ? QStringLiteral("Value(") + valueText(v.value()) + QLatin1Char(')')
                       : QStringLiteral("Value.absent()");
}

}  // namespace zarvo::db
