#pragma once

#include "core/preferences/preferences_entry.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/providers.h"

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

template <class T, class P>
class PreferencesNotifier;

// The entry of one preference in the container.
template <class T, class P = T>
using PreferenceProvider = state::NotifierProvider<PreferencesNotifier<T, P>>;

// What a preference may add to its key and default.
template <class T, class P = T>
struct PreferenceOptions {
    // Called at each build (first use and after each reset); a value replaces the fixed default.
    std::function<std::optional<T>(state::Ref&)> defaultValueFunction{};
    typename PreferencesEntry<T, P>::MapFrom mapFrom{};
    typename PreferencesEntry<T, P>::MapTo mapTo{};
    // Suggested values offered by the settings dialogs; they restrict nothing.
    std::optional<std::vector<T>> possibleValues{};
    typename PreferencesEntry<T, P>::Validator validator{};
    // Keeps the value out of log lines (keys, passwords).
    bool sensitive = false;
};

// The observable current value of one preference. Its state changes only through `update`,
// `updateRaw` and `reset`; a value written to the store by other code shows after a rebuild.
template <class T, class P = T>
class PreferencesNotifier : public state::Notifier<T> {
public:
    using Options = PreferenceOptions<T, P>;

    PreferencesNotifier(QString key, T defaultValue, Options options)
        : _key(std::move(key)), _defaultValue(std::move(defaultValue)), _options(std::move(options)) {}

    // A kept-alive preference.
    static PreferenceProvider<T, P> create(QString key, T defaultValue, Options options = {}) {
        return PreferenceProvider<T, P>(QString(), state::Lifetime::keepAlive, factory(std::move(key), std::move(defaultValue), std::move(options)));
    }
    // A preference released when nothing observes it; no conversions, validator or suggestions.
    static PreferenceProvider<T, P> createAutoDispose(QString key, T defaultValue) {
        return PreferenceProvider<T, P>(QString(), state::Lifetime::autoDispose, factory(std::move(key), std::move(defaultValue), {}));
    }

    // Needs the store loaded (the start-up's "preferences" step); otherwise the build fails.
    T build(state::Ref& ref) override {
        auto store = ref.watch(sharedPreferencesProvider).requireValue();
        T defaultValue = _defaultValue;
        if (_options.defaultValueFunction) {
            if (auto computed = _options.defaultValueFunction(ref)) defaultValue = std::move(*computed);
        }
        _entry = std::make_shared<PreferencesEntry<T, P>>(std::move(store), _key, std::move(defaultValue),
                                                          _options.mapFrom, _options.mapTo, _options.validator,
                                                          _options.sensitive);
        return _entry->read();
    }

    // Writes the value; the state follows only when it was stored. Yields whether it was stored.
    bool update(const T& value) {
        if (!_entry->write(value)) return false;
        this->setState(value);
        return true;
    }

    // Writes a value given in stored form; a conversion error reaches the caller.
    std::expected<void, QString> updateRaw(const StoredValue& raw) {
        auto written = _entry->writeRaw(raw);
        if (!written) return std::unexpected(written.error());
        if (*written) this->setState(std::move(**written));
        return {};
    }

    // Removes the stored value and builds the state again (the default computed afresh).
    void reset() {
        _entry->remove();
        this->ref().invalidateSelf();
    }

    const PreferencesEntry<T, P>& entry() const { return *_entry; }
    const QString& key() const { return _key; }
    const std::optional<std::vector<T>>& possibleValues() const { return _options.possibleValues; }

private:
    static std::function<std::shared_ptr<PreferencesNotifier>()> factory(QString key, T defaultValue, Options options) {
        return [key = std::move(key), defaultValue = std::move(defaultValue), options = std::move(options)] {
            return std::make_shared<PreferencesNotifier<T, P>>(key, defaultValue, options);
        };
    }

    QString _key;
    T _defaultValue;
    Options _options;
    std::shared_ptr<PreferencesEntry<T, P>> _entry;
};

}  // namespace zarvo
