/*
 * Turns the parts of a log record into text for the printers: the level's name, a one-line form
 * and the time of day.
 */
#include "core/logger/log_record.h"

namespace zarvo::log {

QString levelName(Level level) {
    switch (level) {
        case Level::All: return QStringLiteral("All");
        case Level::Debug: return QStringLiteral("Debug");
        case Level::Info: return QStringLiteral("Info");
        case Level::Warning: return QStringLiteral("Warning");
        case Level::Error: return QStringLiteral("Error");
        case Level::Off: return QStringLiteral("Off");
    }
    // Reached only by a number cast to Level that matches no enumerator.
    return QStringLiteral("All");
}

QString LogRecord::toString() const {
    // The first letter stands for the level, so a Warning starts with "[W] ".
    return QStringLiteral("[") + levelName(level).left(1) + QStringLiteral("] ") + loggerName + QStringLiteral(": ") +
           message;
}

QString isoTimeOfDay(const QDateTime& time) { return time.time().toString(QStringLiteral("HH:mm:ss.zzz")); }

}  // namespace zarvo::log
