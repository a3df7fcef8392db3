#pragma once

#include "core/logger/log_record.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace zarvo::log {

class Printer {
public:
    virtual ~Printer() = default;
    virtual void onLog(const LogRecord& record) = 0;
};

// Prints "14:03:05.123 [INFO]     [bootstrap] message" and, when present, the stack trace.
class ConsolePrinter final : public Printer {
public:
    using Sink = std::function<void(const QString& text)>;
    // The default sink writes to standard output.
    explicit ConsolePrinter(Sink sink = {});
    void onLog(const LogRecord& record) override;
    static QString formatLine(const LogRecord& record);

private:
    Sink _sink;
};

// Writes "14:03:05.123 - [I] bootstrap: message" lines to a file, emptied when first opened.
class FileLogPrinter final : public Printer {
public:
    explicit FileLogPrinter(QString path);
    ~FileLogPrinter() override;
    void onLog(const LogRecord& record) override;
    void dispose();
    const QString& path() const { return _path; }

private:
    bool open();
    QString _path;
    std::unique_ptr<QFile> _file;
    bool _failed = false;
};

}  // namespace zarvo::log
