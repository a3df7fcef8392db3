#pragma once

// Small pieces the benchmark programs share: spinning the event loop until something holds, and
// a free loopback port for a stand-in core of their own.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <functional>

namespace zarvo::bench {

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60'000, int sliceMs = 5) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// A loopback port that was free a moment ago.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

}  // namespace zarvo::bench
