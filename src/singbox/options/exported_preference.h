#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/state/container.h"
#include "singbox/model/option_enums.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace zarvo::singbox {

// One option preference reached by its dotted path in the option document ("tls-tricks.fragment-
// size"), whatever its value type: what the options' import and reset need of it.
class ExportedPreference {
public:
    virtual ~ExportedPreference() = default;

    virtual const state::ProviderBase& provider() const = 0;
    // Writes a value given in stored form. Yields the conversion's error; a value the preference
    // refuses is not stored (and logged) but is no error.
    virtual std::expected<void, QString> updateRaw(state::Container& container, const StoredValue& raw) const = 0;
    // Writes a value as the option document carries it (an import of an export): an enumeration
    // by its document text or its name, anything else in stored form. Yields the conversion's
    // error; a value the preference refuses is not stored but is no error.
    virtual std::expected<void, QString> updateFromDocument(state::Container& container,
                                                            const nlohmann::ordered_json& value) const = 0;
    // Drops the stored value: the preference reads its default again.
    virtual void reset(state::Container& container) const = 0;
};

// A JSON value in the preference store's form; the error for lists, objects and null.
std::expected<StoredValue, QString> storedValueOfJson(const nlohmann::ordered_json& value);

template <class T, class P>
class TypedExportedPreference final : public ExportedPreference {
public:
    explicit TypedExportedPreference(const PreferenceProvider<T, P>& provider) : _provider(provider) {}

    const state::ProviderBase& provider() const override { return _provider; }
    std::expected<void, QString> updateRaw(state::Container& container, const StoredValue& raw) const override {
        return container.notifier(_provider)->updateRaw(raw);
    }
    std::expected<void, QString> updateFromDocument(state::Container& container,
                                                    const nlohmann::ordered_json& value) const override {
        if constexpr (OptionEnum<T>) {
            if (value.is_string()) {
                const std::string& text = value.get_ref<const std::string&>();
                auto parsed = fromDocumentText<T>(text);
                if (!parsed) parsed = optionFromName<T>(text);
                if (parsed) {
                    container.notifier(_provider)->update(*parsed);
                    return {};
                }
            }
        }
        auto raw = storedValueOfJson(value);
        if (!raw) return std::unexpected(raw.error());
        return updateRaw(container, *raw);
    }
    void reset(state::Container& container) const override { container.notifier(_provider)->reset(); }

private:
    const PreferenceProvider<T, P>& _provider;
};

// A path of the option document and the preference that feeds it.
struct ExportPath {
    QString path;
    std::shared_ptr<const ExportedPreference> preference;
};

template <class T, class P>
ExportPath exportPath(QString path, const PreferenceProvider<T, P>& provider) {
    return ExportPath{std::move(path), std::make_shared<TypedExportedPreference<T, P>>(provider)};
}

}  // namespace zarvo::singbox
