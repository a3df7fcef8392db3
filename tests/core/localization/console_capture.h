#pragma once

#include <QStringList>
#include <QtGlobal>

namespace zarvo::test {

// Collects the console messages (qDebug, qInfo, qWarning ...) written while it lives, and puts
// the previous handler back afterwards.
class ConsoleCapture {
public:
    ConsoleCapture() : _previous(qInstallMessageHandler(&ConsoleCapture::record)) { captured().clear(); }
    ~ConsoleCapture() { qInstallMessageHandler(_previous); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& messages() const { return captured(); }

private:
    static QStringList& captured() {
        static QStringList messages;
        return messages;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { captured().append(message); }

    QtMessageHandler _previous;
};

}  // namespace zarvo::test
