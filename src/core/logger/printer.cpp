#include "core/logger/printer.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace zarvo::log {

namespace {
void printToStdout(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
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
    // lines start again at its beginning.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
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
    if (record.error) text += *record.error + QLatin1Char('\n');
    if (record.stackTrace) {
        text += *record.stackTrace;
        if (!record.stackTrace->endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    }
    _file->write(text.toUtf8());
    _file->flush();
}

void FileLogPrinter::dispose() {
    if (_file) {
        _file->close();
        _file.reset();
    }
}

}  // namespace zarvo::log
