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
// it, so a crash never leaves half a file; only while saves are held (`holdSaves`) are changes
// gathered in memory and written together. Lists and objects (found in a hand-edited file) are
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
    // Where `open` moved a broken file aside, if it did: the user is told at start-up.
    const std::optional<QString>& setAsidePath() const { return _setAside; }

    bool contains(const QString& key) const;
    // The value under `key`; nothing when the key is absent or holds a kind the store does not keep
    // (tell the two apart with `contains`).
    std::optional<StoredValue> get(const QString& key) const;
    QStringList keys() const;

    // Each change is saved before it returns (unless saves are held); when saving fails the change
    // is undone in memory and the error is given.
    std::expected<void, QString> set(const QString& key, const StoredValue& value);
    std::expected<void, QString> remove(const QString& key);
    std::expected<void, QString> clear();

    // Holds the saves back: until `saveHeld`, a change is made in memory only and succeeds (a value
    // that cannot be stored is still refused), and setting the value already stored changes nothing.
    // The start-up holds them over its first-start work, so that work writes the file once instead
    // of once per value, and a start that changes nothing writes nothing.
    void holdSaves();
    // Ends holding and writes the held changes, if any, in one save. When that save fails, the
    // changes stay in memory (the next save writes them) and the error is given.
    std::expected<void, QString> saveHeld();
    bool savesHeld() const { return _savesHeld; }
    // Whether memory holds changes that the file does not have yet.
    bool hasUnsavedChanges() const { return _unsaved; }

private:
    PreferencesStore(QString path, nlohmann::ordered_json data);
    // Saves now, or, while saves are held, marks the change for `saveHeld`.
    std::expected<void, QString> saveOrHold();
    std::expected<void, QString> save();

    QString _path;
    nlohmann::ordered_json _data;
    std::optional<QString> _setAside;
    bool _savesHeld = false;
    bool _unsaved = false;
};

}  // namespace zarvo
