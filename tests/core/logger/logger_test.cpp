/*
 * Drives the logging set-up through its stages and compares what reaches a console, caught in a
 * list, and a log file in a temporary home. After preInit, records go to the console alone; init
 * adds the file, and postInit then silences debug records. The controller is shared by the whole
 * process, so the fixture resets it after each test. Files are read back through a separate
 * handle, so the tests see only what the logger has actually written out, which the burst test
 * depends on.
 */
#include "core/logger/logger.h"
#include "core/logger/logger_controller.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zarvo::log;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    // The console sink holds a pointer to this fixture. Without the reset, the shared controller
    // would keep it after the fixture is destroyed and the next record could write to freed
    // memory.
    void TearDown() override { LoggerController::reset(); }

    ConsolePrinter::Sink sink() {
        return [this](const QString& line) { console.push_back(line); };
    }
    // A file that cannot be opened reads as an empty text, so a missing log shows up as a failed
    // comparison.
    QString readFile(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // The time prefix varies; the rest must match byte for byte.
    static QString withoutTime(const QString& line) {
        // Matches a start such as 12:34:56.789. The anchor limits the removal to the prefix, so a
        // time inside the message would stay. A line without the prefix fails the test and comes
        // back unchanged.
        static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}"));
        EXPECT_TRUE(time.match(line).hasMatch()) << line.toStdString();
        return QString(line).remove(time);
    }

    std::vector<QString> console;
    zarvo::test::TempHome home;
};

// Gets its logger by deriving from InfraLogger with itself as the template argument; the log line
// then shows the class name, [AnalyticsController].
class AnalyticsController : private InfraLogger<AnalyticsController> {
public:
    void run() const { logger().info(QStringLiteral("started")); }
};

}  // namespace

TEST_F(LoggerTest, ConsoleLinesPadTheLevelSoLoggerNamesAlign) {
    LoggerController::preInit(sink());
    Logger::bootstrap().info(QStringLiteral("initializing [directories]"));
    Logger(QStringLiteral("preferences")).warning(QStringLiteral("bad value"));
    Logger::app().error(QStringLiteral("failed"), QStringLiteral("the error"), QStringLiteral("#0 main\n#1 start"));
    AnalyticsController().run();

    // Four calls give five entries, because the stack trace is passed to the sink separately, as
    // one entry with its line break inside and no time prefix. Level and padding together take 11
    // characters: [INFO] is 6 and gets 5 spaces, [WARNING] is 9 and gets 2, [ERROR] is 7 and gets
    // 4.
    ASSERT_EQ(console.size(), 5u);
    EXPECT_EQ(withoutTime(console[0]), QStringLiteral(" [INFO]     [bootstrap] initializing [directories]"));
    EXPECT_EQ(withoutTime(console[1]), QStringLiteral(" [WARNING]  [preferences] bad value"));
    EXPECT_EQ(withoutTime(console[2]), QStringLiteral(" [ERROR]    [app] failed"));
    EXPECT_EQ(console[3], QStringLiteral("#0 main\n#1 start"));  // the stack trace; the error is not printed
    EXPECT_EQ(withoutTime(console[4]), QStringLiteral(" [INFO]     [AnalyticsController] started"));
}

TEST_F(LoggerTest, FileGetsRecordsOnlyAfterInitWithErrorAndStackLines) {
    const QString path = home.file(QStringLiteral("app.log"));
    QFile old(path);
    old.open(QIODevice::WriteOnly);
    // This content must be gone after init: the first line read back below is already the new
    // debug record.
    old.write("left from the last run\n");
    old.close();
    // An earlier version left the log readable by everyone.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));

    LoggerController::preInit(sink());
    Logger::bootstrap().info(QStringLiteral("before file logging"));
    LoggerController::init(path, sink());
    Logger::bootstrap().debug(QStringLiteral("[app info] initialized in 3ms"));
    Logger::app().error(QStringLiteral("boom"), QStringLiteral("StateError: bad"), QStringLiteral("#0 a\n#1 b"));

    const QStringList lines = readFile(path).split(QLatin1Char('\n'));
    // One debug line, one error line, the error text, two stack lines, and the empty piece after
    // the final line break make six. Neither the old content nor the record logged before init is
    // among them.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(withoutTime(lines[0]), QStringLiteral(" - [D] bootstrap: [app info] initialized in 3ms"));
    EXPECT_EQ(withoutTime(lines[1]), QStringLiteral(" - [E] app: boom"));
    EXPECT_EQ(lines[2], QStringLiteral("StateError: bad"));
    EXPECT_EQ(lines[3], QStringLiteral("#0 a"));
    EXPECT_EQ(lines[4], QStringLiteral("#1 b"));
    EXPECT_EQ(lines[5], QString());
    // Creating a file with narrow permissions would not be enough, because this one already
    // existed with wider ones; init has to tighten it.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0) << "the log is its user's only";
}

TEST_F(LoggerTest, AfterPostInitDebugReachesNoPrinter) {
    const QString path = home.file(QStringLiteral("app.log"));
    LoggerController::init(path, sink());
    LoggerController::postInit();
    Logger::bootstrap().debug(QStringLiteral("[translations] initialized in 1ms"));
    Logger::bootstrap().info(QStringLiteral("initializing [translations]"));
    // Only the info record arrives. The debug record is dropped for both printers, and init adds
    // no console line of its own.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_TRUE(console[0].endsWith(QStringLiteral("initializing [translations]")));
    EXPECT_FALSE(readFile(path).contains(QStringLiteral("initialized in")));
}

TEST_F(LoggerTest, PrintersAreKeptByNameAndAnEmptiedFileStartsAgainAtTheTop) {
    const QString path = home.file(QStringLiteral("logs/app.log"));
    LoggerController::init(path, sink());
    auto* controller = LoggerController::instance();
    // Gives no name of its own, so both instances are registered under the same one and the second
    // is refused.
    struct Recorder : Printer {
        int count = 0;
        void onLog(const LogRecord&) override { ++count; }
    };
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    controller->addPrinter(first);
    controller->addPrinter(second);  // the first "analytics" printer stays
    Logger::app().info(QStringLiteral("one"));
    // The first printer does not see the line about its own adding. Its two records are the line
    // about the second printer and "one".
    EXPECT_EQ(first->count, 2);  // also saw the second "adding [analytics] printer" line
    EXPECT_EQ(second->count, 0);

    // Another party empties the file (the logs repository does at start-up).
    QFile(path).resize(0);
    Logger::app().info(QStringLiteral("two"));
    const QString text = readFile(path);
    // The logger still has the file open when it is emptied from outside. Writing on at the old
    // offset would leave a gap of zero bytes before "two", so the next record has to land at
    // position 0.
    EXPECT_FALSE(text.contains(QChar(0)));
    EXPECT_TRUE(withoutTime(text).startsWith(QStringLiteral(" - [I] app: two")));

    controller->removePrinter(QStringLiteral("analytics"));
    controller->removePrinter(QStringLiteral("analytics"));  // absent now: only its debug line
    EXPECT_FALSE(controller->hasPrinter(QStringLiteral("analytics")));
    EXPECT_TRUE(controller->hasPrinter(QStringLiteral("app")));
    EXPECT_TRUE(console.back().endsWith(QStringLiteral("[LoggerController] removing [analytics] printer")));
}

TEST_F(LoggerTest, ABurstReachesTheFileWhenTheTurnEndsAndAWarningAtOnce) {
    // Pending events are handled first, so that the first record below meets a quiet log and is
    // written at once.
    zarvo::test::drainEvents();  // a turn of its own
    const QString path = home.file(QStringLiteral("app.log"));
    LoggerController::init(path, sink());
    // The full stop closes the number, so that a search for one number cannot match the start of a
    // longer one.
    for (int i = 0; i < 100; ++i) Logger::app().info(QStringLiteral("burst %1.").arg(i));
    EXPECT_TRUE(readFile(path).contains(QStringLiteral("burst 0.")));  // a quiet log goes out line by line
    // Record 99 is still buffered: after the first line, the others wait until the event loop
    // runs.
    EXPECT_FALSE(readFile(path).contains(QStringLiteral("burst 99.")));
    zarvo::test::drainEvents();
    EXPECT_TRUE(readFile(path).contains(QStringLiteral("burst 99.")));

    for (int i = 100; i < 200; ++i) Logger::app().info(QStringLiteral("burst %1.").arg(i));
    // A warning does not wait for the event loop. It takes the buffered records with it in their
    // order, so burst 199 is in the file and the warning is its last line.
    Logger::app().warning(QStringLiteral("careful"));
    const QString text = readFile(path);
    EXPECT_TRUE(text.contains(QStringLiteral("burst 199.")));  // flushed with the warning
    EXPECT_TRUE(text.endsWith(QStringLiteral("app: careful\n")));
}

TEST_F(LoggerTest, UnwritableLogFolderLeavesConsoleLogging) {
    // A plain file stands where the log folder should be, so the folder cannot be made and the log
    // cannot be opened. Init must get past that and keep the console printer.
    QFile blocker(home.file(QStringLiteral("not-a-folder")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    LoggerController::init(home.file(QStringLiteral("not-a-folder/app.log")), sink());
    Logger::app().info(QStringLiteral("still here"));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_TRUE(console[0].endsWith(QStringLiteral("still here")));
}
