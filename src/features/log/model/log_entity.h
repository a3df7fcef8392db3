#pragma once

#include "singbox/model/option_enums.h"

#include "v2/tcore/core.pb.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zarvo {

// One entry of the core's log.
struct LogEntity {
    LogLevel level = LogLevel::info;
    QDateTime time;
    QString message;
    bool operator==(const LogEntity&) const = default;
};

// The core's message as an entry: TRACE and unknown levels read as debug; the time in UTC; the
// text unchanged.
LogEntity parseLogProto(const tcore::LogMessage& message);

// The part of a message the logs page shows: from the third space-separated piece on when there
// are more than two pieces, otherwise the last piece.
QString extractMessage(const QString& message);

// The entries, in their order, whose message contains `text` (case-sensitive) and whose level is
// `minimum` or more severe (all levels when absent). No text and no level keeps the whole list.
std::vector<LogEntity> filterLogs(const std::vector<LogEntity>& entries, const QString& text,
                                  std::optional<LogLevel> minimum);

}  // namespace zarvo
