#pragma once

#include "core/logger/logger.h"

#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace zarvo::test {

// Collects every log record while alive ("[W] logger: message" lines) and restores the previous
// root printer afterwards.
class LogCapture {
public:
    LogCapture() : _previous(log::LogRoot::printer()), _previousLevel(log::LogRoot::level()) {
        log::LogRoot::setPrinter(_recorder);
        log::LogRoot::setLevel(log::Level::All);
    }
    ~LogCapture() {
        log::LogRoot::setPrinter(_previous);
        log::LogRoot::setLevel(_previousLevel);
    }

    const std::vector<log::LogRecord>& records() const { return _recorder->records; }

    // "[D] PreferencesMigration: step [0](v1)" for each record.
    QStringList lines() const {
        QStringList out;
        for (const auto& r : _recorder->records) out << r.toString();
        return out;
    }
    // The messages of one logger.
    QStringList messages(const QString& loggerName) const {
        QStringList out;
        for (const auto& r : _recorder->records)
            if (r.loggerName == loggerName) out << r.message;
        return out;
    }
    bool anyContains(const QString& text) const {
        for (const auto& r : _recorder->records)
            if (r.message.contains(text) || (r.error && r.error->toString().contains(text))) return true;
        return false;
    }
    // Records of one logger with this message.
    int count(const QString& loggerName, const QString& message) const {
        int n = 0;
        for (const auto& r : _recorder->records) n += r.loggerName == loggerName && r.message == message;
        return n;
    }
    bool contains(const QString& loggerName, const QString& message) const { return count(loggerName, message) > 0; }
    void clear() { _recorder->records.clear(); }

private:
    struct Recorder : log::Printer {
        std::vector<log::LogRecord> records;
        void onLog(const log::LogRecord& record) override { records.push_back(record); }
    };
    std::shared_ptr<Recorder> _recorder = std::make_shared<Recorder>();
    std::shared_ptr<log::Printer> _previous;
    log::Level _previousLevel;
};

// Collects the console messages (qDebug, qInfo, qWarning ...) written while alive, and puts the
// previous message handler back afterwards.
class ConsoleCapture {
public:
    ConsoleCapture() : _previous(qInstallMessageHandler(&ConsoleCapture::record)) { captured().clear(); }
    ~ConsoleCapture() { qInstallMessageHandler(_previous); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const QStringList& messages() const { return captured(); }
    void clear() { captured().clear(); }

private:
    static QStringList& captured() {
        static QStringList messages;
        return messages;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message) { captured().append(message); }

    QtMessageHandler _previous;
};

}  // namespace zarvo::test
