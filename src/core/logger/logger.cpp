/*
 * Takes each log call from a Logger to the one root printer. Logger::log passes its name along to
 * LogRoot::dispatch, which drops records below the root level, stamps the rest with time and
 * sequence number, and hands them on. Printer, level and counter live in one shared state without
 * a lock, so calls must stay on one thread.
 */
#include "core/logger/logger.h"

#include "core/state/async_value.h"

#include <atomic>
#include <optional>

namespace zarvo::log {

namespace {
struct RootState {
    std::shared_ptr<Printer> printer;
    Level level = Level::All;
    qint64 sequence = 0;
};

RootState& root() {
    static RootState state;
    return state;
}
// The local time now. Asking the system for the local time reads the time zone again each time
// (a file lookup, costly for a busy log): the local offset is asked at most once a second.
QDateTime localNow() {
    static std::optional<qint64> offsetCheckedAt;
    static int offsetSeconds = 0;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 now = utc.toMSecsSinceEpoch();
    // Asks again at the first call, when the clock went back, or after a second. With a check at
    // 10000 ms, 10999 reuses the offset, while 11000 and 9500 ask again. Without the middle test,
    // a clock set back an hour would keep the old offset for that hour.
    if (!offsetCheckedAt || now < *offsetCheckedAt || now - *offsetCheckedAt >= 1000) {
        offsetSeconds = utc.toLocalTime().offsetFromUtc();
        offsetCheckedAt = now;
    }
    return utc.toOffsetFromUtc(offsetSeconds);
}
}  // namespace

void LogRoot::setPrinter(std::shared_ptr<Printer> printer) { root().printer = std::move(printer); }

std::shared_ptr<Printer> LogRoot::printer() { return root().printer; }

void LogRoot::setLevel(Level level) { root().level = level; }

Level LogRoot::level() { return root().level; }

void LogRoot::dispatch(Level level, const QString& loggerName, const QString& message, std::optional<ErrorObject> error,
                       std::optional<QString> stackTrace) {
    auto& r = root();
    // With the root at Info (4), Debug (2) is dropped and Warning (8) passes. Off (100) would pass
    // every threshold, so it is refused as a record's own level.
    if (static_cast<int>(level) < static_cast<int>(r.level) || level == Level::Off) return;
    LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = loggerName;
    record.error = std::move(error);
    record.stackTrace = std::move(stackTrace);
    record.time = localNow();
    // Counted after the level test, so dropped records leave no gaps; a record without a printer
    // still uses up a number.
    record.sequenceNumber = r.sequence++;
    // The local copy keeps the printer alive if its onLog replaces the root printer.
    if (auto printer = r.printer) printer->onLog(record);
}

void Logger::log(Level level, const QString& message, std::optional<ErrorObject> error,
                 std::optional<QString> stackTrace) const {
    LogRoot::dispatch(level, _name, message, std::move(error), std::move(stackTrace));
}

const Logger& Logger::app() {
    static const Logger logger(QStringLiteral("app"));
    return logger;
}

const Logger& Logger::bootstrap() {
    static const Logger logger(QStringLiteral("bootstrap"));
    return logger;
}

void Logger::logToolkitError(const QString& message, bool silent, std::optional<QString> stackTrace) {
    if (silent) return;
    // The text goes in twice: prefixed as the message, and plain as the error object that printers
    // can inspect.
    app().error(QStringLiteral("qt error: ") + message, message, std::move(stackTrace));
}

bool Logger::logPlatformError(const QString& error, std::optional<QString> stackTrace) {
    app().error(QStringLiteral("event loop error: ") + error, error, std::move(stackTrace));
    return true;
}

}  // namespace zarvo::log
