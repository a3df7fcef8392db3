#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <variant>

namespace zarvo {

// A value as the store keeps it: the store keeps texts, booleans, integers and double-precision
// numbers apart, and reads each back as the kind that was written.
using StoredValue = std::variant<bool, qint64, double, QString>;

// "true", "12334", "1.5", or the text itself.
QString storedValueText(const StoredValue& value);

// The key-value store behind every preference: a JSON object in one file, loaded once and read
// from memory. Every change is written to the file at once through a temporary file that replaces
// it, so a crash never leaves half a file. Lists and objects (found in a hand-edited file) are
// dropped when the file is read; other values of kinds the store does not keep (null) are kept as
// they are until a write replaces them.
class PreferencesStore {
public:
    // Opens the store kept in `path`. A missing (or empty) file is an empty store. A file that is
    // not a JSON object is moved aside (its name followed by ".corrupt" and a time stamp), logged
    // as an error, and the store starts empty. A file that cannot be read, or a broken file that
    // cannot be moved aside, is an error: nothing is overwritten.
    static std::expected<std::shared_ptr<PreferencesStore>, QString> open(const QString& path);

    // "preferences.json" in the per-user configuration folder of the application
    // (QStandardPaths::AppConfigLocation, on Linux ~/.config/<organisation>/<application>/).
    static QString defaultPath();

    const QString& path() const { return _path; }

    bool contains(const QString& key) const;
    // The value under `key`; nothing when the key is absent or holds a kind the store does not keep
    // (tell the two apart with `contains`).
    std::optional<StoredValue> get(const QString& key) const;
    QStringList keys() const;

    // Each change is saved before it returns; when saving fails the change is undone in memory and
    // the error is given.
    std::expected<void, QString> set(const QString& key, const StoredValue& value);
    std::expected<void, QString> remove(const QString& key);
    std::expected<void, QString> clear();

private:
    PreferencesStore(QString path, nlohmann::ordered_json data);
    std::expected<void, QString> save() const;

    QString _path;
    nlohmann::ordered_json _data;
};

}  // namespace zarvo
