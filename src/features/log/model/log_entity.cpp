/*
 * Converts the core's log messages to entries, cuts out the text to show, and filters a list in
 * one pass without changing its order.
 */
#include "features/log/model/log_entity.h"

#include <QStringList>

namespace zarvo {

LogEntity parseLogProto(const tcore::LogMessage& message) {
    LogLevel level = LogLevel::debug;
    switch (message.level()) {
        case tcore::DEBUG: level = LogLevel::debug; break;
        case tcore::INFO: level = LogLevel::info; break;
        case tcore::WARNING: level = LogLevel::warn; break;
        case tcore::ERROR: level = LogLevel::error; break;
        case tcore::FATAL: level = LogLevel::fatal; break;
        default: level = LogLevel::debug; break;
    }
    const auto& stamp = message.time();
    // The remainder below a millisecond is dropped: 5 s and 250,999,999 ns give 5250 ms.
    const qint64 ms = stamp.seconds() * 1000 + stamp.nanos() / 1'000'000;
    return LogEntity{level, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), QString::fromStdString(message.message())};
}

QString extractMessage(const QString& message) {
    const QStringList pieces = message.split(QLatin1Char(' '));
    if (pieces.size() > 2) return pieces.mid(2).join(QLatin1Char(' '));
    // split() yields at least one piece even for an empty text, so last() has something to return;
    // "a b" gives "b".
    return pieces.last();
}

std::vector<LogEntity> filterLogs(const std::vector<LogEntity>& entries, const QString& text,
                                  std::optional<LogLevel> minimum) {
    if (text.isEmpty() && !minimum) return entries;
    std::vector<LogEntity> kept;
    for (const auto& entry : entries) {
        // Compares enumerator values, so LogLevel must stay declared from least to most severe.
        if (minimum && int(entry.level) < int(*minimum)) continue;
        if (!text.isEmpty() && !entry.message.contains(text, Qt::CaseSensitive)) continue;
        kept.push_back(entry);
    }
    return kept;
}

}  // namespace zarvo
