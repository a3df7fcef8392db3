#pragma once

#include "core/preferences/preferences_store.h"

#include <QString>

#include <expected>

namespace zarvo {

// Brings a preferences store written by an older release up to the current layout, one version
// step at a time. The version is kept under "preferences_version" (absent means 0) and is stored
// after each step, so a later failure keeps the steps already done.
class PreferencesMigration {
public:
    static constexpr int currentVersion = 1;
    static inline const QString versionKey = QStringLiteral("preferences_version");

    explicit PreferencesMigration(PreferencesStore& store) : _store(store) {}

    // Fails only when the store refuses a write.
    std::expected<void, QString> migrate();

private:
    PreferencesStore& _store;
};

// Version 0 to 1: renames the values and keys that older releases wrote and removes keys no longer
// used. A key holding a value of an unexpected type is left as it is and logged with its key: the
// preference that reads it falls back to its default.
class PreferencesVersion1Migration {
public:
    explicit PreferencesVersion1Migration(PreferencesStore& store) : _store(store) {}
    std::expected<void, QString> migrate();

private:
    std::expected<void, QString> migrateValue(const QString& key, QString (*convert)(const QString&));
    std::expected<void, QString> moveValue(const QString& oldKey, const QString& newKey,
                                           QString (*convert)(const QString&));
    std::expected<void, QString> moveDirectPort();

    PreferencesStore& _store;
};

// The start-up's "preferences migration" work: runs the migration and, when it fails, logs the
// failure, clears the store and starts from defaults. Fails only when the clearing fails.
std::expected<void, QString> migratePreferencesAtStartup(PreferencesStore& store);

}  // namespace zarvo
