/*
 * Converts date-times and durations to and from their stored database values, and formats both as
 * text for people to read. The two date-time writers share the wall-clock formatting and the UTC
 * test, and differ in separator, offset and what an invalid value gives. Reading goes once from
 * left to right with a cursor, and the first part that does not fit ends it with an error quoting
 * the whole text. Text with an offset is then moved into local time through a cache of zone
 * offsets, the only state kept between calls.
 */
#include "core/db/date_time_codec.h"

#include "utils/interval_in_seconds_converter.h"

#include <QTimeZone>

#include <cstdlib>
#include <unordered_map>

namespace zarvo::db {

namespace {

QString pad(qint64 v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

QString wallClockText(const QDate& d, const QTime& t, QChar separator) {
    QString out;
    // Date, separator and time take 23 characters for a four-digit year, which leaves room for a
    // final "Z".
    out.reserve(24);
    const int year = d.year();
    // The sign is written apart from the padded number, so year -44 gives "-0044".
    if (year < 0) out += QLatin1Char('-');
    out += pad(std::abs(year), 4);
    out += QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2);
    out += separator;
    out += pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') + pad(t.second(), 2);
    out += QLatin1Char('.') + pad(t.msec(), 3);
    return out;
}

// A local time whose zone happens to be at offset zero does not count as UTC: it is stored with "
// +00:00", not "Z".
bool isUtc(const QDateTime& value) {
    return value.timeSpec() == Qt::UTC ||
           (value.timeSpec() == Qt::TimeZone && value.timeZone() == QTimeZone::utc());
}

// A small cursor over the text being parsed.
struct Cursor {
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    // Past the end this gives a null character, which matches none of the characters the parser
    // looks for, so callers need no end check of their own.
    QChar peek() const { return atEnd() ? QChar() : s[i]; }
    bool take(QChar c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
    // Reads between `min` and `max` digits; -1 when fewer than `min` are there.
    qint64 digits(int min, int max, int* count = nullptr) {
        qint64 v = 0;
        int n = 0;
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to ASCII, where
        // subtracting '0' gives the digit's value.
        while (n < max && !atEnd() && s[i].isDigit() && s[i].unicode() < 128) {
            v = v * 10 + (s[i].unicode() - '0');
            ++i;
            ++n;
        }
        if (count) *count = n;
        // Digits already read are not given back on failure, so a caller must give up rather than
        // try another form.
        return n < min ? -1 : v;
    }
};

// The instant as the local zone's wall-clock time. Looking the zone's offset up is costly and a
// list of profiles reads thousands of date-times, so the offset is kept per quarter hour of UTC
// (zones change their offsets only at such boundaries).
QDateTime localTimeAt(qint64 msecsSinceEpoch) {
    static std::unordered_map<qint64, int> offsets;
    constexpr qint64 quarterHour = 15 * 60 * 1000;
    // Rounds down for negative times too: -1 and -900000 both fall in bucket -1, while plain
    // division would put -1 in bucket 0 with the times after 1970.
    const qint64 bucket = msecsSinceEpoch >= 0 ? msecsSinceEpoch / quarterHour : (msecsSinceEpoch + 1) / quarterHour - 1;
    auto it = offsets.find(bucket);
    if (it == offsets.end()) {
        // Keeps the cache bounded. Clearing comes before the insertion, so the iterator used below
        // stays valid.
        if (offsets.size() > 8192) offsets.clear();
        it = offsets.emplace(bucket, QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).offsetFromUtc()).first;
    }
    // The result carries a fixed offset, not the local zone: adding months to it will not follow a
    // daylight-saving change.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, it->second);
}

DbError badText(QStringView text) {
    return DbError::argument(QStringLiteral("Invalid date format: ") + text.toString());
}

}  // namespace

DbResult<QString> encodeDateTime(const QDateTime& value) {
    if (!value.isValid()) return std::unexpected(DbError::argument(QStringLiteral("Cannot be mapped to SQL: invalid date-time")));
    if (isUtc(value)) return wallClockText(value.date(), value.time(), QLatin1Char('T')) + QLatin1Char('Z');
    const int offset = value.offsetFromUtc();
    // The stored form has only hours and minutes, so dropping leftover seconds would shift the
    // instant.
    if (offset % 60 != 0) {
        return std::unexpected(DbError::argument(QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset ") +
                                                 durationText(std::chrono::seconds(offset))));
    }
    // The sign is taken off before splitting: -12600 seconds becomes 210 minutes and is written "
    // -03:30".
    const int minutes = std::abs(offset) / 60;
    return wallClockText(value.date(), value.time(), QLatin1Char('T')) + QLatin1Char(' ') +
           QLatin1Char(offset < 0 ? '-' : '+') + pad(minutes / 60, 2) + QLatin1Char(':') + pad(minutes % 60, 2);
}

DbResult<QDateTime> decodeDateTime(QStringView text) {
    Cursor c{text};
    const bool negativeYear = c.take(QLatin1Char('-'));
    if (!negativeYear) c.take(QLatin1Char('+'));
    int yearDigits = 0;
    qint64 year = c.digits(4, 6, &yearDigits);
    if (year < 0 || !c.take(QLatin1Char('-'))) return std::unexpected(badText(text));
    const qint64 month = c.digits(2, 2);
    if (month < 0 || !c.take(QLatin1Char('-'))) return std::unexpected(badText(text));
    const qint64 day = c.digits(2, 2);
    if (day < 0) return std::unexpected(badText(text));
    // Negated only now, because a negative number from the cursor means missing digits in the
    // check above.
    if (negativeYear) year = -year;

    // A date alone means midnight, and seconds and fraction may be left out.
    qint64 hour = 0, minute = 0, second = 0, msec = 0;
    if (c.take(QLatin1Char('T')) || c.take(QLatin1Char('t')) || c.take(QLatin1Char(' '))) {
        hour = c.digits(2, 2);
        if (hour < 0 || !c.take(QLatin1Char(':'))) return std::unexpected(badText(text));
        minute = c.digits(2, 2);
        if (minute < 0) return std::unexpected(badText(text));
        if (c.take(QLatin1Char(':'))) {
            second = c.digits(2, 2);
            if (second < 0) return std::unexpected(badText(text));
            if (c.take(QLatin1Char('.')) || c.take(QLatin1Char(','))) {
                int n = 0;
                const qint64 fraction = c.digits(1, 9, &n);
                if (fraction < 0) return std::unexpected(badText(text));
                msec = fraction;
                // Scales the fraction to milliseconds by its digit count: "5" becomes 500, while
                // "1234567" is cut, not rounded, to 123.
                for (int k = n; k < 3; ++k) msec *= 10;
                for (int k = n; k > 3; --k) msec /= 10;
            }
        }
    }

    // What follows: nothing, "Z", or an offset (optionally after blanks).
    while (c.peek() == QLatin1Char(' ')) ++c.i;
    bool utc = true;
    int offsetSeconds = 0;
    if (c.take(QLatin1Char('Z')) || c.take(QLatin1Char('z'))) {
        utc = true;
    } else if (c.peek() == QLatin1Char('+') || c.peek() == QLatin1Char('-')) {
        const bool minus = c.peek() == QLatin1Char('-');
        ++c.i;
        const qint64 oh = c.digits(2, 2);
        if (oh < 0) return std::unexpected(badText(text));
        // The colon and the minutes are optional: "+03:30", "+0330" and "+03" are all read.
        c.take(QLatin1Char(':'));
        qint64 om = 0;
        if (!c.atEnd()) {
            om = c.digits(2, 2);
            if (om < 0) return std::unexpected(badText(text));
        }
        offsetSeconds = int((oh * 60 + om) * 60) * (minus ? -1 : 1);
        utc = false;
    }
    // Leftovers are an error, including a tenth fraction digit or a blank after "Z".
    if (!c.atEnd()) return std::unexpected(badText(text));

    const QDate date{int(year), int(month), int(day)};
    const QTime time{int(hour), int(minute), int(second), int(msec)};
    // The cursor checks only digit counts; impossible values such as month 13, 30 February or hour
    // 24 are caught here.
    if (!date.isValid() || !time.isValid()) return std::unexpected(badText(text));
    QDateTime instant(date, time, Qt::UTC);
    if (utc) return instant;
    // The fields were taken as if UTC, so the offset is subtracted: 14:05 +03:30 is 10:35 UTC.
    return localTimeAt(instant.toMSecsSinceEpoch() - qint64(offsetSeconds) * 1000);
}

qint64 encodeDuration(Duration value) {
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

DbResult<Duration> decodeDuration(qint64 seconds) {
    // A 64-bit count of seconds can exceed what fits in 64-bit microseconds, so this conversion
    // can fail.
    auto value = IntervalInSecondsConverter::fromSeconds<Duration>(seconds);
    if (!value) return std::unexpected(DbError::invalidData(value.error()));
    return *value;
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return QStringLiteral("null");
    QString out = wallClockText(value.date(), value.time(), QLatin1Char(' '));
    // Other values get no offset here, so this text does not identify an instant and cannot
    // replace the stored form.
    if (isUtc(value)) out += QLatin1Char('Z');
    return out;
}

QString durationText(Duration value) {
    const qint64 total = value.count();
    // In unsigned arithmetic the size of the smallest value is representable too.
    const quint64 abs = total < 0 ? 0 - quint64(total) : quint64(total);
    const quint64 micros = abs % 1'000'000;
    const quint64 secs = abs / 1'000'000;
    QString out = total < 0 ? QStringLiteral("-") : QString();
    // Hours are neither padded nor turned into days: 3723000004 microseconds give
    // "1:02:03.000004", and 25 hours give "25:00:00.000000".
    out += QString::number(secs / 3600) + QLatin1Char(':') + pad(qint64((secs / 60) % 60), 2) + QLatin1Char(':') +
           pad(qint64(secs % 60), 2) + QLatin1Char('.') + pad(qint64(micros), 6);
    return out;
}

}  // namespace zarvo::db
