#include "utils/byte_formatter.h"
#include "utils/date_time_formatter.h"
#include "utils/interval_in_seconds_converter.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The texts do not follow the interface language.
class FormattersTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = QLocale();
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    }
    void TearDown() override { QLocale::setDefault(_previous); }

private:
    QLocale _previous;
};

TEST_F(FormattersTest, ByteSizes) {
    constexpr qint64 KiB = 1024;
    constexpr qint64 GiB = KiB * KiB * KiB;
    const std::vector<std::pair<qint64, const char*>> sizes{
        {0, "0B"},
        {1, "1B"},
        {1023, "1023B"},
        {1024, "1KiB"},
        {1536, "1.5KiB"},
        {1025, "1KiB"},
        {1034, "1.01KiB"},
        {KiB * KiB, "1MiB"},
        {GiB * 3 / 2, "1.5GiB"},
        {GiB * KiB, "1TiB"},
        {GiB * KiB * KiB, "1PiB"},
        {GiB * GiB, "1EiB"},
        {INT64_MAX, "8EiB"},
        {-5, "-5B"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(ByteFormatter::size(bytes), QString::fromLatin1(text)) << bytes;

    const std::vector<std::pair<qint64, const char*>> gib{
        {0, "0GiB"}, {1, "0GiB"}, {GiB / 2, "0.5GiB"}, {3 * GiB / 2, "1.5GiB"}, {GiB / 3, "0.33GiB"}, {1234 * GiB, "1234GiB"}};
    for (const auto& [bytes, text] : gib) EXPECT_EQ(ByteFormatter::sizeGB(bytes), QString::fromLatin1(text)) << bytes;

    EXPECT_EQ(ByteFormatter::sizeOf(GiB, 50 * GiB), QStringLiteral("1GiB / 50GiB"));
}

TEST_F(FormattersTest, DatesInTheirOwnTimeZone) {
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2025, 3, 9), QTime(7, 5))), QStringLiteral("Mar 9, 2025 07:05"));
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2024, 1, 5), QTime(13, 45, 59), Qt::UTC)),
              QStringLiteral("Jan 5, 2024 13:45"));
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2023, 12, 31), QTime(23, 59), QTimeZone("Asia/Tehran"))),
              QStringLiteral("Dec 31, 2023 23:59"));
    EXPECT_EQ(DateTimeFormatter::format(QDateTime(QDate(2024, 9, 30), QTime(0, 0))), QStringLiteral("Sep 30, 2024 00:00"));
}

TEST_F(FormattersTest, IntervalsAreWholeSeconds) {
    using namespace std::chrono;
    EXPECT_EQ(IntervalInSecondsConverter::toJson(seconds(600)), 600);
    EXPECT_EQ(IntervalInSecondsConverter::toJson(milliseconds(1900)), 1);
    EXPECT_EQ(IntervalInSecondsConverter::toJson(milliseconds(-1900)), -1);
    EXPECT_EQ(IntervalInSecondsConverter::fromJson(600), minutes(10));
    EXPECT_EQ(IntervalInSecondsConverter::fromJsonValue(nlohmann::json(30)), seconds(30));
    for (const auto& bad : {nlohmann::json(1.5), nlohmann::json("600"), nlohmann::json(nullptr)}) {
        const auto result = IntervalInSecondsConverter::fromJsonValue(bad);
        ASSERT_FALSE(result.has_value()) << bad.dump();
        EXPECT_TRUE(result.error().startsWith(QStringLiteral("type error"))) << bad.dump();
    }
}

}  // namespace
}  // namespace zarvo
