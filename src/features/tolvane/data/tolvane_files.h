#pragma once

// The edition's small files in the application-support folder: the service key "zarvo_key.json",
// the latest mirror list "zarvo_mirrors.json" and this installation's pairing identity
// "zarvo_pair.json". Each is written whole and atomically, readable by the user only; a file that
// cannot be read counts as absent.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>

namespace zarvo {

// A pairing code and token.
struct PairIds {
    QString code;
    QString token;
    bool operator==(const PairIds&) const = default;
};

class TolvaneFiles {
public:
    // The application-support folder, or none while it cannot be resolved (nothing is read or
    // written then; the next call asks again).
    using Folder = std::function<std::optional<QString>()>;

    static constexpr const char* kKeyFile = "zarvo_key.json";
    static constexpr const char* kMirrorsFile = "zarvo_mirrors.json";
    static constexpr const char* kPairFile = "zarvo_pair.json";

    explicit TolvaneFiles(Folder folder);

    // The key file's object when its "sub" (in text form) starts with "http".
    std::optional<nlohmann::ordered_json> storedKey() const;
    // Writes {"sub", "mirrors", "saved"} (saved: local time, ISO form with milliseconds, no zone).
    std::expected<void, QString> saveKey(const QString& sub, const QStringList& mirrors);
    // The mirrors file's addresses that start with "http", in file order, repeats included. The
    // file holds {"mirrors": [...], "saved": ...} or a bare list.
    QStringList storedMirrors() const;
    std::expected<void, QString> saveMirrors(const QStringList& mirrors);
    // The pairing file's code and token, when the code has 6 to 32 and the token 16 to 64
    // characters of the pairing alphabet; none otherwise.
    std::optional<PairIds> storedPairIds() const;
    std::expected<void, QString> savePairIds(const PairIds& ids);

    // Counts the key's writes in this process: a run that read the key before a write is stale.
    quint64 keyVersion() const { return _keyVersion; }

private:
    std::optional<QString> path(const char* name) const;

    Folder _folder;
    quint64 _keyVersion = 0;
};

namespace tolvane {
// A JSON value in text form: a string as it is, anything else as its JSON text.
QString jsonText(const nlohmann::ordered_json& value);
}  // namespace tolvane

// The pairing alphabet: the lower-case letters without "l" and "o", then the digits 2 to 9.
inline constexpr char16_t kPairAlphabet[] = u"abcdefghijkmnpqrstuvwxyz23456789";

}  // namespace zarvo
