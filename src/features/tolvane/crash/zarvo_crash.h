#pragma once

#include <QString>

#include <optional>

namespace zarvo {

// Records the app's uncaught errors in "zarvo_crash.log" in the support folder and keeps a marker
// of a connection in progress in "zarvo_session.txt". Static members only.
class ZarvoCrash {
public:
    ZarvoCrash() = delete;

    struct Pending {
        bool crash = false;
        QString marker;
    };

    // Remembers the support folder (nothing is recorded without it) and installs the Qt message
    // handler and the terminate handler, which record before passing on to the earlier ones.
    static void install(const std::optional<QString>& supportDirectory);
    // The guard's handler for errors nothing else caught: records kind "zone".
    static void onZoneError(const QString& error, const QString& stackTrace);
    static void record(const QString& kind, const QString& error, const QString& stackTrace);
    // Writes the marker; an empty state removes it. Never fails.
    static void mark(const QString& state);
    static Pending pending();

    static std::optional<QString> supportDirectory();
    static std::optional<QString> logDirectory();
    static void setLogDirectory(const std::optional<QString>& dir);
    // Forgets the folders (tests).
    static void reset();

    static constexpr qint64 kSizeCap = 131072;
    static constexpr qint64 kKeepCharacters = 98304;
};

}  // namespace zarvo
