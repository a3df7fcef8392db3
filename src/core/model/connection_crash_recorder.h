#pragma once

// The crash recorder as the connection sees it: the session mark of the connection's state and the
// automatic report of a failed start. The foundation declares it; the shell binds
// `connectionCrashRecorderProvider` to the edition's recorder. Unbound, it records nothing.

#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

class ConnectionCrashRecorder {
public:
    virtual ~ConnectionCrashRecorder() = default;
    // The connection's state in the session marker; the empty text clears it.
    virtual void mark(const QString& state) = 0;
    // Sends an automatic crash report with this note.
    virtual QCoro::Task<> send(QString version, QString note) = 0;
};

// Records nothing and sends nothing.
class NoConnectionCrashRecorder final : public ConnectionCrashRecorder {
public:
    void mark(const QString&) override {}
    QCoro::Task<> send(QString, QString) override { co_return; }
};

extern const state::Provider<std::shared_ptr<ConnectionCrashRecorder>> connectionCrashRecorderProvider;

}  // namespace zarvo
