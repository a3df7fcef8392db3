#pragma once

#include "features/tolvane/model/tolvane_endpoints.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <expected>
#include <functional>
#include <optional>

namespace zarvo {

// Records the app's crashes in "zarvo_crash.log" in the support folder, keeps a marker of a
// connection in progress in "zarvo_session.txt", and sends reports with the tails of the logs to
// the edition's service. Static members only.
//
// What counts as a crash: a fatal toolkit message, std::terminate, and an exception that escaped
// an event handler or a detached task, unless it is one of the app's ordinary failure values (see
// isOrdinaryFailure): those are logged and never recorded.
//
// Sending: the crash log is renamed to "zarvo_crash.sending.log" before the request, and only that
// copy is deleted once a report was accepted; records written meanwhile stay in "zarvo_crash.log".
// A failed send puts the copy back in front of them; a copy left by a run that died while sending
// is taken back the same way by the next `pending` or `send`.
class ZarvoCrash {
public:
    ZarvoCrash() = delete;

    struct Pending {
        bool crash = false;
        QString marker;
    };

    // What a report needs besides the crash files: whether the user agreed to it, the subscription
    // addresses the endpoints come from (or why they cannot be listed), which addresses may be
    // used, and the time limits of each request.
    struct SendOptions {
        bool consent = false;
        std::function<std::expected<QStringList, QString>()> candidates;
        TolvaneAddressPolicy policy;
        std::chrono::milliseconds connectLimit{8000};
        std::chrono::milliseconds openLimit{8000};
        std::chrono::milliseconds headLimit{15000};
    };

    static constexpr auto kCrashLog = "zarvo_crash.log";
    static constexpr auto kSendingLog = "zarvo_crash.sending.log";
    static constexpr auto kMarker = "zarvo_session.txt";

    // Remembers the support folder (nothing is recorded without it) and installs the toolkit's
    // message handler and the terminate handler, which record before passing on to the earlier
    // ones, and the handler of errors of detached tasks (onUncaught).
    static void install(const std::optional<QString>& supportDirectory);
    // Puts the recorder's handlers back on top of the ones installed since (start-up installs its
    // logging handlers); they pass on to those. Nothing happens before `install`.
    static void reinstallHooks();
    // The guard's handler for errors nothing else caught: records kind "zone".
    static void onZoneError(const QString& error, const QString& stackTrace);
    // An exception nothing else caught: an ordinary failure is logged to the "bootstrap" logger,
    // anything else is recorded as kind "zone" with the stack trace.
    static void onUncaught(const std::exception_ptr& error, const QString& stackTrace);
    // Whether the exception is one of the app's ordinary failure values rather than a fault: an
    // ErrorObject that holds a failure or a text (not a caught exception), or a time-out.
    static bool isOrdinaryFailure(const std::exception_ptr& error);
    // The text of an uncaught exception (an ErrorObject's own text form).
    static QString describe(const std::exception_ptr& error);
    // The stack of the calling thread, one frame a line ("" where the platform gives none).
    static QString stackTrace();

    static void record(const QString& kind, const QString& error, const QString& stackTrace);
    // Writes the marker; an empty state removes it. Never fails.
    static void mark(const QString& state);
    // Throws (an ErrorObject) when the marker file exists but cannot be read.
    static Pending pending();

    // Sends a report; true when an endpoint answered 200. Without consent, or with nothing pending
    // and an empty note, gives false without any request. Throws (an ErrorObject) when the marker
    // cannot be read or the endpoints cannot be listed.
    static QCoro::Task<bool> send(QString app, QString note, SendOptions options);
    // The crash endpoints of the subscription candidates, those the policy refuses left out.
    static QStringList endpoints(const QStringList& candidates, const TolvaneAddressPolicy& policy);
    // The report body, its keys in their fixed order, every log text redacted.
    static QByteArray reportBody(const QString& app, const QString& note, const QString& session, const QString& crash);
    // The last `lines` lines of the file joined with a line feed; "" when it does not exist;
    // "(не прочитать: <error>)" when it cannot be read.
    static QString tail(const QString& path, int lines = 250);

    static std::optional<QString> supportDirectory();
    static std::optional<QString> logDirectory();
    static void setLogDirectory(const std::optional<QString>& dir);
    // Forgets the folders and puts the earlier handlers back (tests).
    static void reset();

    static constexpr qint64 kSizeCap = 131072;
    static constexpr qint64 kKeepCharacters = 98304;
};

}  // namespace zarvo
