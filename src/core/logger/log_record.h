#pragma once

#include "core/model/error_object.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zarvo::log {

// Levels with their priorities; a record passes when its priority is at least the root level's.
enum class Level : int { All = 0, Debug = 2, Info = 4, Warning = 8, Error = 16, Off = 100 };

// "All", "Debug", "Info", "Warning", "Error", "Off".
QString levelName(Level level);

struct LogRecord {
    Level level = Level::Info;
    QString message;
    QString loggerName;
    // The error itself (a failure value, a caught exception, a text): error reporting judges it by
    // its kind; the log files show its text.
    std::optional<ErrorObject> error;
    std::optional<QString> stackTrace;
    QDateTime time;
    qint64 sequenceNumber = 0;

    // "[I] bootstrap: message"
    QString toString() const;
};

// The record's local time as the time part of ISO-8601, as 14:03:05.123.
QString isoTimeOfDay(const QDateTime& time);

}  // namespace zarvo::log
