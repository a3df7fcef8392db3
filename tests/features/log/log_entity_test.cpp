// Parsing the core's log messages, the text the page shows, and the text and level filter.

#include "features/log/model/log_entity.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

// Checks the three steps between a core message and the log page with tables of input and expected
// output. The helper below builds the protobuf message that parseLogProto turns into a LogEntity,
// while extractMessage gets plain strings and filterLogs gets hand-built entities, so no test here
// needs a core or an event loop. The time defaults to the epoch, which leaves only the test that
// reads the time to pass one.
tcore::LogMessage message(tcore::LogLevel level, const std::string& text, qint64 seconds = 0, int nanos = 0) {
    tcore::LogMessage m;
    m.set_level(level);
    m.set_message(text);
    m.mutable_time()->set_seconds(seconds);
    m.mutable_time()->set_nanos(nanos);
    return m;
}

TEST(LogParser, MapsEveryCoreLevel) {
    // The mapping is not one to one: TRACE and DEBUG both become debug. The value 42 lies outside
    // the named levels and must fall back to debug too, so an unknown number from the core still
    // gives a usable entry.
    const std::vector<std::pair<tcore::LogLevel, LogLevel>> table{
        {tcore::TRACE, LogLevel::debug}, {tcore::DEBUG, LogLevel::debug}, {tcore::INFO, LogLevel::info},
        {tcore::WARNING, LogLevel::warn}, {tcore::ERROR, LogLevel::error}, {tcore::FATAL, LogLevel::fatal},
        {static_cast<tcore::LogLevel>(42), LogLevel::debug},
    };
    for (const auto& [core, expected] : table)
        EXPECT_EQ(parseLogProto(message(core, "x")).level, expected) << int(core);
}

TEST(LogParser, KeepsTheTextAndReadsTheTimeInUtc) {
    // The time joins both fields at millisecond precision: 1,700,000,000 s gives 1,700,000,000,000
    // ms, and 123,456,789 ns adds 123 ms, the rest being cut off. The spaces around the text must
    // survive, as the parser does not trim.
    const auto entry = parseLogProto(message(tcore::INFO, "  inbound/tun: started  ", 1'700'000'000, 123'456'789));
    EXPECT_EQ(entry.message, QStringLiteral("  inbound/tun: started  "));
    EXPECT_EQ(entry.time.timeSpec(), Qt::UTC);
    EXPECT_EQ(entry.time.toMSecsSinceEpoch(), 1'700'000'000'123LL);
}

TEST(ExtractMessage, ShowsFromTheThirdPieceOrTheLast) {
    // Pieces are parted by single spaces. "a b c d" drops "a" and "b" and shows the rest unsplit;
    // "a b" has no third piece, so its last one is shown.
    const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("a b c d"), QStringLiteral("c d")},
        {QStringLiteral("a b"), QStringLiteral("b")},
        {QStringLiteral("single"), QStringLiteral("single")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("a  b"), QStringLiteral("b")},  // an empty piece counts
        {QStringLiteral("+0000 2024 dns: exchanged A example.com"), QStringLiteral("dns: exchanged A example.com")},
    };
    for (const auto& [text, shown] : table) EXPECT_EQ(extractMessage(text), shown) << text.toStdString();
}

TEST(FilterLogs, TextIsCaseSensitiveAndLevelIsAMinimum) {
    const std::vector<LogEntity> entries{
        {LogLevel::debug, {}, QStringLiteral("dns: cache hit")},
        {LogLevel::info, {}, QStringLiteral("dns: exchanged")},
        {LogLevel::info, {}, QStringLiteral("DNS upper case")},
        {LogLevel::warn, {}, QStringLiteral("router: no dns match")},
        {LogLevel::panic, {}, QStringLiteral("dns panic")},
        {LogLevel::error, {}, QStringLiteral("outbound failed")},
    };
    struct Case {
        QString text;
        std::optional<LogLevel> level;
        std::vector<int> kept;
    };
    // The numbers in kept are indexes into entries. For "dns" from info up, 0 falls to the level
    // and 2 and 5 to the text, which leaves 1, 3 and 4; an empty text or no level lets everything
    // through.
    const std::vector<Case> cases{
        {QString(), std::nullopt, {0, 1, 2, 3, 4, 5}},
        {QStringLiteral("dns"), LogLevel::info, {1, 3, 4}},
        {QStringLiteral("dns"), std::nullopt, {0, 1, 3, 4}},
        {QString(), LogLevel::warn, {3, 4, 5}},
        {QString(), LogLevel::trace, {0, 1, 2, 3, 4, 5}},
        {QStringLiteral("nothing like it"), std::nullopt, {}},
    };
    for (const auto& c : cases) {
        std::vector<LogEntity> expected;
        // Copying whole entities in index order makes the comparison check the order of the result
        // as well as its members.
        for (int i : c.kept) expected.push_back(entries[std::size_t(i)]);
        EXPECT_EQ(filterLogs(entries, c.text, c.level), expected) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace zarvo::test
