#include "core/logger/printer.h"

#include "core/directories/owner_only.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <utility>

namespace zarvo::log {

namespace {

// Flushing a busy log. A quiet log reaches its file and the console line by line. When more than
// `kQuietLines` lines come within one turn of the event loop (the core's log at full rate), the
// lines after them are flushed together when the turn ends, or at once when the last flush is
// `kLongestWaitMs` old; a warning or an error is always flushed at once (with all before it).
// Main thread only, as the logger.
class BurstFlush {
public:
    static constexpr int kQuietLines = 32;
    static constexpr qint64 kLongestWaitMs = 100;

    static BurstFlush& instance() {
        static BurstFlush* flush = new BurstFlush();  // never deleted: a posted turn end may outlive exit
        return *flush;
    }

    // Whether a line just written at `level` is to be flushed now; if not, `file` (or the console
    // when null) is flushed when the turn ends.
    bool flushNow(Level level, QFile* file) {
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) return true;
        if (_lines++ == 0) QMetaObject::invokeMethod(app, [this] { endTurn(); }, Qt::QueuedConnection);
        if (level >= Level::Warning || _lines <= kQuietLines || !_sinceFlush.isValid() ||
            _sinceFlush.elapsed() >= kLongestWaitMs) {
            _sinceFlush.start();
            return true;
        }
        if (!file)
            _console = true;
        else if (!_files.contains(file))
            _files.append(file);
        return false;
    }

private:
    void endTurn() {
        _lines = 0;
        for (const QPointer<QFile>& file : std::exchange(_files, {}))
            if (file && file->isOpen()) file->flush();
        if (std::exchange(_console, false)) std::fflush(stdout);
        _sinceFlush.start();
    }

    int _lines = 0;
    QElapsedTimer _sinceFlush;
    QList<QPointer<QFile>> _files;
    bool _console = false;
};

// The level of the record the console is printing, for the default sink's flushing.
Level printingLevel = Level::Info;

void printToStdout(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    if (BurstFlush::instance().flushNow(printingLevel, nullptr)) std::fflush(stdout);
}
}  // namespace

ConsolePrinter::ConsolePrinter(Sink sink) : _sink(sink ? std::move(sink) : Sink(printToStdout)) {}

QString ConsolePrinter::formatLine(const LogRecord& record) {
    const QString level = (QStringLiteral("[") + levelName(record.level).toUpper() + QStringLiteral("]"))
                              .leftJustified(10, QLatin1Char(' '));
    return isoTimeOfDay(record.time) + QLatin1Char(' ') + level + QStringLiteral(" [") + record.loggerName +
           QStringLiteral("] ") + record.message;
}

void ConsolePrinter::onLog(const LogRecord& record) {
    printingLevel = record.level;
    _sink(formatLine(record));
    if (record.stackTrace) _sink(*record.stackTrace);
}

FileLogPrinter::FileLogPrinter(QString path) : _path(std::move(path)) {}

FileLogPrinter::~FileLogPrinter() { dispose(); }

bool FileLogPrinter::open() {
    if (_file) return true;
    if (_failed) return false;
    QDir().mkpath(QFileInfo(_path).absolutePath());
    auto file = std::make_unique<QFile>(_path);
    // Empty the file once, then append: when another party empties the file later, the next
    // lines start again at its beginning. The log is its user's only, also when an earlier
    // version made it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, owner_only::kFile) ||
        !file->setPermissions(owner_only::kFile)) {
        _failed = true;
        std::fprintf(stderr, "cannot open log file [%s]: %s; logging to the console only\n",
                     qUtf8Printable(_path), qUtf8Printable(file->errorString()));
        return false;
    }
    file->close();
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        _failed = true;
        std::fprintf(stderr, "cannot open log file [%s]: %s; logging to the console only\n",
                     qUtf8Printable(_path), qUtf8Printable(file->errorString()));
        return false;
    }
    _file = std::move(file);
    return true;
}

void FileLogPrinter::onLog(const LogRecord& record) {
    if (!open()) return;
    QString text = isoTimeOfDay(record.time) + QStringLiteral(" - ") + record.toString() + QLatin1Char('\n');
    if (record.error) text += record.error->toString() + QLatin1Char('\n');
    if (record.stackTrace) {
        text += *record.stackTrace;
        if (!record.stackTrace->endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    }
    _file->write(text.toUtf8());
    if (BurstFlush::instance().flushNow(record.level, _file.get())) _file->flush();
}

void FileLogPrinter::dispose() {
    if (_file) {
        _file->close();
        _file.reset();
    }
}

}  // namespace zarvo::log
