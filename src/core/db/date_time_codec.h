#pragma once

#include "core/db/db_error.h"

#include <QDateTime>
#include <QString>

#include <chrono>

namespace zarvo::db {

// A span of time with microsecond resolution, as durations are kept throughout the app.
using Duration = std::chrono::microseconds;

// Stored form of a date-time: ISO 8601 with three fraction digits. A UTC value ends in "Z"
// ("2025-03-01T14:05:09.120Z"); any other value is written as its own wall-clock time, a blank and
// its UTC offset ("2025-03-01T14:05:09.120 +03:30"). An offset that is not a whole number of minutes
// cannot be stored.
DbResult<QString> encodeDateTime(const QDateTime& value);

// Reads a stored date-time. A text that ends in an offset is read as that instant in local time
// (the local zone's wall-clock time, carrying the zone's offset at that instant); any other text
// is read as UTC and stays a UTC value.
DbResult<QDateTime> decodeDateTime(QStringView text);

// Durations are stored as whole seconds, truncated toward zero.
qint64 encodeDuration(Duration value);
// A stored count of seconds past what a Duration holds is invalid data.
DbResult<Duration> decodeDuration(qint64 seconds);

// Text forms used by records in log lines: "2024-01-05 13:45:00.000" (with "Z" for UTC) and
// "6:00:00.000000".
QString dateTimeText(const QDateTime& value);
QString durationText(Duration value);

}  // namespace zarvo::db
