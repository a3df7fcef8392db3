#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zarvo::test {

// A fresh folder for one test; removed when the object dies.
class TempHome {
public:
    TempHome();
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return QDir(_dir.path()).filePath(name); }
    QString subdir(const QString& name) const;

private:
    QTemporaryDir _dir;
};

// A loopback TCP port that was free a moment ago and that no other test program picks while this
// one runs.
quint16 freeLoopbackPort();

// Runs the Qt event loop until `done` holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Processes pending events once, including deferred deletions.
void drainEvents();

}  // namespace zarvo::test
