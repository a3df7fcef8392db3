#pragma once

#include "core/logger/logger.h"
#include "core/preferences/stored_form.h"
#include "core/preferences/preferences_store.h"
#include "core/state/describe.h"

#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// The text of a preference value in log lines.
template <class V>
QString describePreferenceValue(const V& value) {
    if constexpr (DescribedEnum<V>) return enumText(value);
    else if constexpr (std::is_same_v<V, QStringList>) return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
    else if constexpr (std::is_same_v<V, QDateTime>) return value.toString(Qt::ISODateWithMs);
    else if constexpr (requires { typename V::rep; typename V::period; value.count(); })
        return QString::number(std::chrono::duration<double>(value).count()) + QLatin1Char('s');
    else if constexpr (requires { typename V::value_type; requires std::is_same_v<V, std::optional<typename V::value_type>>; })
        return value ? describePreferenceValue(*value) : QStringLiteral("null");
    else return state::describe(value);
}

// One typed preference: a key of the store, a default, optional conversions between the value T
// and its stored form P, and an optional validator. Reads never fail: a value that is absent,
// cannot be read as its type or is refused by the validator reads as the default.
template <class T, class P = T>
class PreferencesEntry {
public:
    using MapFrom = std::function<std::expected<T, QString>(const P&)>;
    using MapTo = std::function<P(const T&)>;
    using Validator = std::function<bool(const T&)>;

    PreferencesEntry(std::shared_ptr<PreferencesStore> store, QString key, T defaultValue, MapFrom mapFrom = {},
                     MapTo mapTo = {}, Validator validator = {}, bool sensitive = false)
        : _store(std::move(store)), _key(std::move(key)), _defaultValue(std::move(defaultValue)),
          _mapFrom(std::move(mapFrom)), _mapTo(std::move(mapTo)), _validator(std::move(validator)),
          _sensitive(sensitive) {}

    const QString& key() const { return _key; }
    const T& defaultValue() const { return _defaultValue; }
    const std::shared_ptr<PreferencesStore>& store() const { return _store; }

    // The stored value as T, or the default. A stored value that cannot be read is logged with the
    // key and the reason (never the value) and left in the store as it is.
    T read() const {
        if (!_store->contains(_key)) return _defaultValue;
        auto value = readStored();
        if (!value) {
            logger().warning(QStringLiteral("error getting preference[%1]: %2").arg(_key, value.error()), value.error());
            return _defaultValue;
        }
        if (_validator && !_validator(*value)) return _defaultValue;
        return std::move(*value);
    }

    // Stores the value (converted with `mapTo` when given); true when stored. A value the validator
    // refuses, a value with no stored form (none included) and a refused write yield false.
    bool write(const T& value) const {
        std::optional<StoredValue> stored;
        if (_mapTo) {
            if constexpr (HasStoredForm<P>) stored = StoredForm<P>::toStored(_mapTo(value));
        } else {
            if constexpr (HasStoredForm<T>) stored = StoredForm<T>::toStored(value);
        }
        logger().debug(QStringLiteral("updating preference [%1](%2) to [%3]")
                           .arg(_key, preferenceTypeName<T>(),
                                shown(stored ? storedValueText(*stored) : QStringLiteral("null"))));
        if (_validator && !_validator(value)) {
            logger().warning(QStringLiteral("invalid value [%1] for preference [%2](%3)")
                                 .arg(shown(describePreferenceValue(value)), _key, preferenceTypeName<T>()));
            return false;
        }
        if (!stored) {
            logger().warning(QStringLiteral("error updating preference[%1]: %2").arg(_key, invalidTypeMessage()),
                             invalidTypeMessage());
            return false;
        }
        if (auto done = _store->set(_key, *stored); !done) {
            logger().warning(QStringLiteral("error updating preference[%1]: %2").arg(_key, done.error()), done.error());
            return false;
        }
        return true;
    }

    // Takes a value in stored form (converted with `mapFrom` when given, else read as T) and writes
    // it: the written value, nothing when the write failed, or the conversion's error.
    std::expected<std::optional<T>, QString> writeRaw(const StoredValue& raw) const {
        auto value = fromStored(raw);
        if (!value) return std::unexpected(value.error());
        if (!write(*value)) return std::optional<T>();
        return std::optional<T>(std::move(*value));
    }

    // Removes the key; a failure is logged and swallowed.
    void remove() const {
        if (auto done = _store->remove(_key); !done)
            logger().warning(QStringLiteral("error removing preference[%1]: %2").arg(_key, done.error()), done.error());
    }

private:
    std::expected<T, QString> readStored() const {
        auto raw = _store->get(_key);
        if (!raw) return std::unexpected(QStringLiteral("stored value has a type the store does not keep"));
        return fromStored(*raw, /*detailed=*/false);
    }

    // The error of a conversion may quote the value; it is kept only when `detailed`, as the log
    // lines of a read never show stored values.
    std::expected<T, QString> fromStored(const StoredValue& raw, bool detailed = true) const {
        if (_mapFrom) {
            if constexpr (HasStoredForm<P>) {
                auto p = StoredForm<P>::fromStored(raw);
                if (!p) return std::unexpected(p.error());
                auto value = _mapFrom(*p);
                if (!value && !detailed)
                    return std::unexpected(QStringLiteral("stored value cannot be read as %1").arg(preferenceTypeName<T>()));
                return value;
            } else {
                return std::unexpected(invalidTypeMessage());
            }
        }
        if constexpr (HasStoredForm<T>) return StoredForm<T>::fromStored(raw);
        else return std::unexpected(invalidTypeMessage());
    }

    QString shown(const QString& text) const { return _sensitive ? QStringLiteral("***") : text; }

    static const log::Logger& logger() {
        static const log::Logger logger(
            QStringLiteral("PreferencesEntry<%1, %2>").arg(preferenceTypeName<T>(), preferenceTypeName<P>()),
            log::Category::infrastructure);
        return logger;
    }

    std::shared_ptr<PreferencesStore> _store;
    QString _key;
    T _defaultValue;
    MapFrom _mapFrom;
    MapTo _mapTo;
    Validator _validator;
    bool _sensitive;
};

}  // namespace zarvo
