/*
 * Pins down how date-times and durations become database values and how they are read back.
 * Encoding keeps the value's own wall clock and marks it with Z or an offset, and decoding uses
 * that mark to choose between UTC and local time. One shared instant runs through the date-time
 * cases, so different spellings can be compared by their milliseconds since the epoch. Bad input
 * comes back as an argument error in the result.
 */
#include "core/db/date_time_codec.h"
#include "core/db/db_test_support.h"

#include <QTimeZone>

#include <limits>

#include <gtest/gtest.h>

using namespace zarvo::db;

namespace {

const QDateTime kInstant(QDate(2025, 3, 1), QTime(10, 35, 9, 120), Qt::UTC);

TEST(DateTimeCodecTest, WritesUtcWithZAndOtherValuesWithTheirOffset) {
    struct Case {
        QDateTime value;
        QString stored;
    };
    // The wall clock moves with the offset: 10:35 plus 3:30 is stored as 14:05. At minus 30
    // minutes the sign has to survive although the hour part is zero.
    const Case cases[] = {
        {kInstant, "2025-03-01T10:35:09.120Z"},
        {kInstant.toOffsetFromUtc(3 * 3600 + 30 * 60), "2025-03-01T14:05:09.120 +03:30"},
        {kInstant.toOffsetFromUtc(-5 * 3600), "2025-03-01T05:35:09.120 -05:00"},
        {kInstant.toOffsetFromUtc(-30 * 60), "2025-03-01T10:05:09.120 -00:30"},
        {QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC), "2025-03-01T00:00:00.000Z"},
    };
    for (const auto& c : cases) {
        const auto stored = encodeDateTime(c.value);
        ASSERT_TRUE(stored) << stored.error().toString().toStdString();
        EXPECT_EQ(*stored, c.stored);
    }
}

TEST(DateTimeCodecTest, LocalValueRoundTripsAsTheSameInstantInLocalTime) {
    const QDateTime local = kInstant.toLocalTime();
    const auto stored = encodeDateTime(local);
    ASSERT_TRUE(stored);
    // A Z here would make the text read back as a UTC value, so a local value needs an offset even
    // where the local zone equals UTC.
    EXPECT_FALSE(stored->endsWith('Z'));
    const auto read = decodeDateTime(*stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toMSecsSinceEpoch(), kInstant.toMSecsSinceEpoch());
    EXPECT_TRUE(zarvo::test::isLocalWallClock(*read));
}

TEST(DateTimeCodecTest, AnOffsetOfSecondsCannotBeStored) {
    // This offset is +01:00:17. The stored form has room for hours and minutes, so the 17 seconds
    // are refused rather than dropped.
    const auto stored = encodeDateTime(kInstant.toOffsetFromUtc(3600 + 17));
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().kind, DbError::Kind::argument);
    EXPECT_TRUE(stored.error().message.startsWith("Cannot be mapped to SQL: Invalid UTC offset ")) << stored.error().message.toStdString();
}

TEST(DateTimeCodecTest, ReadsOffsetsAsLocalTimeAndEverythingElseAsUtc) {
    struct Case {
        QString stored;
        bool local;
    };
    // The space before the offset and its colon are optional, and digits past the milliseconds are
    // cut: .120123 reads as .120. Each text names the same instant, as 14:05:09 less 3:30 is
    // 10:35:09.
    const Case cases[] = {
        {"2025-03-01T14:05:09.120 +03:30", true},
        {"2025-03-01T14:05:09.120+03:30", true},
        {"2025-03-01T14:05:09.120123 +0330", true},
        {"2025-03-01T05:35:09.120 -05:00", true},
        {"2025-03-01T10:35:09.120Z", false},
        {"2025-03-01T10:35:09.120", false},    // no offset, no Z: a UTC value
        {"2025-03-01 10:35:09.12", false},
    };
    for (const auto& c : cases) {
        const auto read = decodeDateTime(c.stored);
        ASSERT_TRUE(read) << c.stored.toStdString();
        EXPECT_EQ(read->toMSecsSinceEpoch(), kInstant.toMSecsSinceEpoch()) << c.stored.toStdString();
        if (c.local) {
            EXPECT_TRUE(zarvo::test::isLocalWallClock(*read)) << c.stored.toStdString();
        } else {
            EXPECT_EQ(read->timeSpec(), Qt::UTC) << c.stored.toStdString();
        }
    }
}

TEST(DateTimeCodecTest, RefusesTextThatIsNoDateTime) {
    // Fields out of range are refused, not rolled over: February 30 does not become March 2.
    for (const char* text : {"", "yesterday", "2025-13-01T00:00:00Z", "2025-02-30", "2025-03-01T10:35:09Zx",
                             "2025-03-01T25:00:00Z", "2025-03-01T10:35:09 +3"}) {
        const auto read = decodeDateTime(QString::fromLatin1(text));
        EXPECT_FALSE(read) << text;
        if (!read) {
            EXPECT_EQ(read.error().kind, DbError::Kind::argument);
        }
    }
}

TEST(DateTimeCodecTest, DurationsAreWholeSecondsTruncatedTowardZero) {
    // Rounding down would give -91 for the negative value.
    EXPECT_EQ(encodeDuration(std::chrono::milliseconds(90'900)), 90);
    EXPECT_EQ(encodeDuration(std::chrono::milliseconds(-90'900)), -90);
    EXPECT_EQ(decodeDuration(90), std::chrono::seconds(90));
    // Durations count microseconds in 64 bits. This many seconds still fits after multiplying by
    // 1,000,000, and one second more overflows, so the next values give an error.
    EXPECT_EQ(decodeDuration(-9'223'372'036'854), std::chrono::seconds(-9'223'372'036'854));
    for (const qint64 seconds : {qint64(9'223'372'036'855), std::numeric_limits<qint64>::min()})
        EXPECT_FALSE(decodeDuration(seconds).has_value()) << seconds;
    // The smallest value has no positive counterpart in 64 bits, so its text cannot come from
    // simply negating it.
    EXPECT_EQ(durationText(Duration::min()), "-2562047788:00:54.775808");
    EXPECT_EQ(durationText(std::chrono::hours(6)), "6:00:00.000000");
    EXPECT_EQ(durationText(-std::chrono::milliseconds(1500)), "-0:00:01.500000");
}

}  // namespace
