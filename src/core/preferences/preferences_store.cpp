/*
 * Keeps the preferences as one flat JSON object in memory and mirrors it to a file. Opening reads
 * the file, drops nested lists and objects, and moves an unreadable file aside to start empty.
 * Each change is made in memory first and then goes through saveOrHold; if the save fails, the
 * earlier data is put back. Between holdSaves and saveHeld, changes only mark the store as
 * unsaved, so many of them cost a single write of the whole file.
 */
#include "core/preferences/preferences_store.h"

#include "core/directories/owner_only.h"
#include "core/logger/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <iterator>
#include <limits>

namespace zarvo {

namespace {

const log::Logger& storeLogger() {
    static const log::Logger logger(QStringLiteral("preferences"), log::Category::infrastructure);
    return logger;
}

// The JSON library works with UTF-8 in std::string, so keys and texts are converted on the way in.
std::string utf8(const QString& text) { return text.toStdString(); }

// Moves a broken file aside; the new name is free, so nothing is overwritten.
std::expected<QString, QString> moveAside(const QString& path) {
    // The stamp is in UTC with milliseconds, as 20240105T134500000. If that name is taken, -1, -2
    // and so on are added until one is free.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) return std::unexpected(QStringLiteral("cannot move [%1] aside").arg(path));
    return target;
}

}  // namespace

QString storedValueText(const StoredValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) return v ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<V, QString>) return v;
            else if constexpr (std::is_same_v<V, double>) return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else return QString::number(v);
        },
        value);
}

PreferencesStore::PreferencesStore(QString path, nlohmann::ordered_json data)
    : _path(std::move(path)), _data(std::move(data)) {}

QString PreferencesStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.json"));
}

std::expected<std::shared_ptr<PreferencesStore>, QString> PreferencesStore::open(const QString& path) {
    auto make = [&](nlohmann::ordered_json data) {
        return std::shared_ptr<PreferencesStore>(new PreferencesStore(path, std::move(data)));
    };
    QFile file(path);
    if (!file.exists()) return make(nlohmann::ordered_json::object());
    // A file that exists but cannot be opened is an error, not an empty store, because the next
    // save would replace its contents.
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read [%1]: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();
    // A blank file counts as a new store, so it is not moved aside as broken.
    if (bytes.trimmed().isEmpty()) return make(nlohmann::ordered_json::object());

    // The store keeps texts, booleans and numbers under the top-level keys: a list or an object
    // below the top (found in a hand-edited file) is dropped while reading, however deep it nests.
    const nlohmann::ordered_json::parser_callback_t keepStoredKinds =
        [](int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json&) {
            using Event = nlohmann::ordered_json::parse_event_t;
            // In {"a":1,"b":{"c":2}} the outer object starts at depth 0 and is kept, while b
            // starts at depth 1 and is refused, so only a remains after the clean-up below.
            return depth == 0 || (event != Event::object_start && event != Event::array_start);
        };
    auto data = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), keepStoredKinds,
                                              /*allow_exceptions=*/false);
    // Parsing reports bad JSON as a discarded value instead of throwing. Valid JSON of another
    // shape, such as a top-level list, fails the second test and is also moved aside.
    if (!data.is_discarded() && data.is_object()) {
        // The parser leaves the place of a dropped value behind; it must never be written out.
        for (auto it = data.begin(); it != data.end();) it = it->is_discarded() ? data.erase(it) : std::next(it);
        return make(std::move(data));
    }

    // The file must be out of the way before an empty store is returned, since the first save
    // would otherwise replace it. If it cannot be moved, opening fails.
    auto moved = moveAside(path);
    if (!moved) {
        storeLogger().error(QStringLiteral("preferences file is unreadable and cannot be moved aside"), moved.error());
        return std::unexpected(moved.error());
    }
    storeLogger().error(QStringLiteral("preferences file is unreadable, moved to [%1], starting with defaults").arg(*moved),
                        QStringLiteral("not a JSON object"));
    auto store = make(nlohmann::ordered_json::object());
    store->_setAside = *moved;
    return store;
}

// Also true for a key whose value get cannot return, so a caller that finds the key must still
// check the result of get.
bool PreferencesStore::contains(const QString& key) const { return _data.contains(utf8(key)); }

std::optional<StoredValue> PreferencesStore::get(const QString& key) const {
    const auto it = _data.find(utf8(key));
    if (it == _data.end()) return std::nullopt;
    const auto& v = *it;
    switch (v.type()) {
    case nlohmann::json::value_t::boolean: return StoredValue(v.get<bool>());
    case nlohmann::json::value_t::number_integer: return StoredValue(static_cast<qint64>(v.get<std::int64_t>()));
    // The parser gives every non-negative whole number this type, so a 5 read from the file
    // arrives here, while a 5 put in by set is a signed integer. Values above 9223372036854775807
    // do not fit qint64 and yield nothing.
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return StoredValue(static_cast<qint64>(u));
    }
    case nlohmann::json::value_t::number_float: return StoredValue(v.get<double>());
    case nlohmann::json::value_t::string: return StoredValue(QString::fromStdString(v.get<std::string>()));
    default: return std::nullopt;
    }
}

// The keys come in the order they were added, which the ordered JSON type keeps.
QStringList PreferencesStore::keys() const {
    QStringList out;
    for (const auto& [k, v] : _data.items()) out << QString::fromStdString(k);
    return out;
}

std::expected<void, QString> PreferencesStore::set(const QString& key, const StoredValue& value) {
    nlohmann::ordered_json next;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) next = utf8(v);
            else if constexpr (std::is_same_v<V, qint64>) next = static_cast<std::int64_t>(v);
            else next = v;
        },
        value);
    // JSON has no infinity or NaN; the library would write null, and the setting would be lost on
    // the next load.
    if (next.is_number_float() && !std::isfinite(next.get<double>()))
        return std::unexpected(QStringLiteral("a number that is not finite cannot be stored"));

    // The check below compares types as well as values because the JSON library treats 1 and 1.0
    // as equal, and a change from one to the other must still be saved.
    const std::string k = utf8(key);
    // While saves are held, the value already stored (of the same kind) changes nothing to save.
    if (const auto it = _data.find(k); _savesHeld && it != _data.end() && it->type() == next.type() && *it == next)
        return {};
    // Remembers the old value, or that there was none, so that a failed save can restore exactly
    // that state.
    std::optional<nlohmann::ordered_json> previous;
    if (auto it = _data.find(k); it != _data.end()) previous = *it;
    _data[k] = std::move(next);
    if (auto saved = saveOrHold(); !saved) {
        if (previous) _data[k] = std::move(*previous);
        else _data.erase(k);
        return saved;
    }
    return {};
}

std::expected<void, QString> PreferencesStore::remove(const QString& key) {
    const std::string k = utf8(key);
    const auto it = _data.find(k);
    if (it == _data.end()) return {};
    // The whole object is copied because putting back a single erased key would append it at the
    // end and change the order.
    nlohmann::ordered_json before = _data;
    _data.erase(k);
    if (auto saved = saveOrHold(); !saved) {
        _data = std::move(before);
        return saved;
    }
    return {};
}

std::expected<void, QString> PreferencesStore::clear() {
    nlohmann::ordered_json before = std::exchange(_data, nlohmann::ordered_json::object());
    if (auto saved = saveOrHold(); !saved) {
        _data = std::move(before);
        return saved;
    }
    return {};
}

// Must be paired with saveHeld; until then, changes live in memory only and set reports success
// without touching the file.
void PreferencesStore::holdSaves() { _savesHeld = true; }

std::expected<void, QString> PreferencesStore::saveHeld() {
    // The hold ends before the save is tried, so later changes are written at once even if this
    // save fails. The unsaved mark then remains, and another call tries again.
    _savesHeld = false;
    if (!_unsaved) return {};
    return save();
}

std::expected<void, QString> PreferencesStore::saveOrHold() {
    if (!_savesHeld) return save();
    _unsaved = true;
    return {};
}

std::expected<void, QString> PreferencesStore::save() {
    const QFileInfo info(_path);
    if (!owner_only::makeFolder(info.absolutePath()))
        return std::unexpected(QStringLiteral("cannot create the folder of [%1]").arg(_path));
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed write
    // leaves the previous file whole.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(QStringLiteral("cannot write [%1]: %2").arg(_path, file.errorString()));
    // Settings may hold keys and passwords: only the user may read the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Bytes that are not valid UTF-8 are written as the replacement character; the default
    // handling would throw.
    const std::string text = _data.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit())
        return std::unexpected(QStringLiteral("cannot write [%1]: %2").arg(_path, file.errorString()));
    // Cleared only after the commit, so a failed save does not lose track of held changes.
    _unsaved = false;
    return {};
}

}  // namespace zarvo
