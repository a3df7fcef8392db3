#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <memory>
#include <vector>

namespace zarvo::test {

TempHome::TempHome() : _dir(QDir::tempPath() + QStringLiteral("/zarvo-test-XXXXXX")) {}

QString TempHome::subdir(const QString& name) const {
    QDir(_dir.path()).mkpath(name);
    return QDir(_dir.path()).filePath(name);
}

quint16 freeLoopbackPort() {
    // Below the system's range of ephemeral ports: a port handed out there can be taken by any
    // outgoing connection of the many test programs running at once before the test binds it (a
    // stand-in core binds its port again on every restart). Between test programs, a lock file per
    // port, held until the process ends, keeps two of them from ever using the same port, even
    // while one has let its listener go for a restart. A lock left by a program that died is taken
    // over, since its process no longer runs.
    static std::vector<std::unique_ptr<QLockFile>> held;
    const QString lockDir = QDir::tempPath() + QStringLiteral("/zarvo-test-ports");
    QDir().mkpath(lockDir);
    constexpr int kFirst = 20000;
    constexpr int kCount = 12000;
    const int start = int(QRandomGenerator::global()->bounded(kCount));
    for (int i = 0; i < 2000; ++i) {
        const auto port = quint16(kFirst + (start + i * 7919) % kCount);
        auto lock = std::make_unique<QLockFile>(lockDir + QStringLiteral("/%1.lock").arg(port));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, port)) continue;
        held.push_back(std::move(lock));
        return port;
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void drainEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace zarvo::test
