// The crash recorder: its records, size cap and marker, what counts as a crash, the redaction of
// log texts, and reports sent to a loopback server with the rename rule of the crash log.

#include "core/model/error_object.h"
#include "features/profile/subscription_server.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/crash_server.h"
#include "support/test_env.h"
#include "utils/with_timeout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo::test {
namespace {

// The crash files in a folder of the test's own.
class ZarvoCrashFiles : public ::testing::Test {
protected:
    // ZarvoCrash is driven through static calls, so its state would carry over into the next test.
    // NothingIsRecordedBeforeInstall depends on starting without an install.
    void TearDown() override { ZarvoCrash::reset(); }
    // A missing file gives a text of its own, so that tests can tell it from an empty one.
    QString read(const QString& name) {
        QFile f(home.file(name));
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        return QString::fromUtf8(f.readAll());
    }
    // Replaces the whole file. A failed assertion leaves this helper but not the calling test, and
    // the file is closed on return, so its bytes are there for the next reader.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(home.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool exists(const char* name) { return QFileInfo::exists(home.file(QString::fromLatin1(name))); }
    QString crashLog() { return read(QString::fromLatin1(ZarvoCrash::kCrashLog)); }

    TempHome home;
};

class ZarvoCrashTest : public ZarvoCrashFiles {
protected:
    // Options that reach the server under the given prefixes, in order.
    ZarvoCrash::SendOptions options(const QStringList& prefixes, bool consent = true) {
        ZarvoCrash::SendOptions o;
        o.consent = consent;
        QStringList subs;
        for (const QString& p : prefixes) subs << server.subscription(p);
        // The list is captured by value because send is a coroutine that may call this after
        // options() has returned.
        o.candidates = [subs] { return std::expected<QStringList, QString>(subs); };
        // The test server speaks plain HTTP, which the address policy turns down unless the host
        // is listed.
        o.policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
        o.connectLimit = o.openLimit = o.headLimit = std::chrono::milliseconds(3000);
        return o;
    }
    // A plain false is a result of send itself. An empty optional does not compare equal to false,
    // so a send that yields no result fails the checks too.
    std::optional<bool> send(const QString& note, ZarvoCrash::SendOptions o) {
        return awaitTask(ZarvoCrash::send(QStringLiteral("1.2.3"), note, std::move(o)));
    }

    CrashServer server;
};

TEST_F(ZarvoCrashTest, NothingIsRecordedBeforeInstall) {
    // An error reported this early is dropped rather than queued: the install that follows writes
    // no log for it.
    ZarvoCrash::onZoneError(QStringLiteral("early"), QStringLiteral("#0"));
    ZarvoCrash::install(home.path());
    EXPECT_EQ(crashLog(), QStringLiteral("<missing>"));
    EXPECT_FALSE(ZarvoCrash::pending().crash);
}

TEST_F(ZarvoCrashTest, ZoneErrorsAppendRecordsAndTheMarkerFollowsTheState) {
    ZarvoCrash::install(home.path());
    ZarvoCrash::onZoneError(QStringLiteral("StateError: bad"), QStringLiteral("#0 main"));
    // The pattern is anchored at both ends, so the log must hold this one record and nothing else:
    // a blank line, the header with milliseconds, the message and the stack.
    static const QRegularExpression record(
        QStringLiteral("^\\n=== zone \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ===\\nStateError: bad\\n#0 main\\n$"));
    EXPECT_TRUE(record.match(crashLog()).hasMatch()) << crashLog().toStdString();

    ZarvoCrash::mark(QStringLiteral("connecting"));
    EXPECT_TRUE(read(QStringLiteral("zarvo_session.txt")).startsWith(QStringLiteral("connecting ")));
    const auto pending = ZarvoCrash::pending();
    EXPECT_TRUE(pending.crash);
    EXPECT_TRUE(pending.marker.startsWith(QStringLiteral("connecting ")));
    // An empty state removes the marker file instead of leaving a blank line in it.
    ZarvoCrash::mark(QString());
    EXPECT_EQ(read(QStringLiteral("zarvo_session.txt")), QStringLiteral("<missing>"));
}

TEST_F(ZarvoCrashTest, TheSizeCapTrimsOnlyPastTheCap) {
    ZarvoCrash::install(home.path());
    // A record of an error of n characters without a stack is 40 + n bytes.
    const int overhead = 40;
    for (const qint64 total : {ZarvoCrash::kSizeCap, ZarvoCrash::kSizeCap + 1}) {
        SCOPED_TRACE(total);
        // The 40 bytes are 10 for the line break and "=== zone ", 23 for the time stamp, 5 for the
        // end of the header and 2 for the line breaks after message and stack. With the one-letter
        // message the record takes 41, so the filler brings the file to exactly the cap in the
        // first turn and one byte past it in the second.
        write(QString::fromLatin1(ZarvoCrash::kCrashLog), QByteArray(total - overhead - 1, 'a'));
        ZarvoCrash::record(QStringLiteral("zone"), QStringLiteral("x"), QString());
        const qint64 size = QFileInfo(home.file(QString::fromLatin1(ZarvoCrash::kCrashLog))).size();
        // The text is plain ASCII, so a limit counted in characters can be compared with a size in
        // bytes.
        EXPECT_EQ(size, total == ZarvoCrash::kSizeCap ? total : ZarvoCrash::kKeepCharacters);
        // Trimming cuts from the front: the newest record is whole at the end in both turns.
        EXPECT_TRUE(crashLog().endsWith(QStringLiteral("===\nx\n\n")));
    }
}

TEST_F(ZarvoCrashTest, OrdinaryFailuresAreLoggedAndFaultsRecordedWithTheirStack) {
    ZarvoCrash::install(home.path());
    // Throws and catches the value to get an exception_ptr that keeps its concrete type, since the
    // type decides whether it is recorded. The pointer keeps the exception alive after the handler
    // ends.
    const auto thrown = [](auto value) {
        try {
            throw value;
        } catch (...) {
            return std::current_exception();
        }
    };
    // An ErrorObject made from a text is an ordinary failure, while one that wraps another
    // exception is judged by what it wraps, here an out_of_range. A thrown int has no message to
    // go by and still counts as a fault.
    const struct {
        const char* name;
        std::exception_ptr error;
        bool recorded;
    } cases[] = {
        {"failure text", thrown(ErrorObject(QStringLiteral("the delay test timed out"))), false},
        {"time-out", thrown(TimeoutError(std::chrono::milliseconds(12000))), false},
        {"wrapped fault", thrown(ErrorObject(thrown(std::out_of_range("index 7")))), true},
        {"logic error", thrown(std::logic_error("value requested while loading")), true},
        {"not an exception", thrown(42), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A record left by the case before would make pending() report a crash for this one.
        QFile::remove(home.file(QString::fromLatin1(ZarvoCrash::kCrashLog)));
        ZarvoCrash::onUncaught(c.error, ZarvoCrash::stackTrace());
        EXPECT_EQ(ZarvoCrash::pending().crash, c.recorded);
        if (c.recorded) {
            EXPECT_TRUE(crashLog().contains(QStringLiteral("\n#0 "))) << crashLog().toStdString();
        }
    }
}

TEST_F(ZarvoCrashTest, CriticalMessagesAreNotCrashes) {
    ZarvoCrash::install(home.path());
    // Neither level leaves a record, unlike qFatal in the death test below.
    qCritical("a toolkit complaint");
    qWarning("a warning");
    EXPECT_FALSE(ZarvoCrash::pending().crash);
}

// No server here: a fork while its threads start could leave the child waiting on a lock that
// one of them held.
using ZarvoCrashDeathTest = ZarvoCrashFiles;

// GoogleTest runs suites whose names end in DeathTest ahead of the others. The statements die in a
// child process, so nothing they change in memory reaches the parent; the log file is what the
// test can look at afterwards.
TEST_F(ZarvoCrashDeathTest, FatalMessagesAndTerminationAreRecordedWithAStack) {
    // Forked where it stands, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ZarvoCrash::install(home.path());
    // The empty pattern accepts whatever the child prints, so this checks just that it dies. The
    // handlers set by install are inherited through the fork.
    EXPECT_DEATH(qFatal("the toolkit gave up"), "");
    EXPECT_TRUE(crashLog().contains(QStringLiteral("=== qt "))) << crashLog().toStdString();
    EXPECT_TRUE(crashLog().contains(QStringLiteral("the toolkit gave up\n#0 ")));
    // Terminating inside the handler keeps the exception current, so its message can still be
    // found and recorded. The log already holds the qFatal record, hence the different header and
    // text looked for below.
    EXPECT_DEATH(
        {
            try {
                throw std::runtime_error("escaped everything");
            } catch (...) {
                std::terminate();
            }
        },
        "");
    EXPECT_TRUE(crashLog().contains(QStringLiteral("=== terminate "))) << crashLog().toStdString();
    EXPECT_TRUE(crashLog().contains(QStringLiteral("escaped everything\n#0 ")));
}

TEST(ZarvoCrashEndpointsTest, EndpointsComeFromTheCandidatesInOrderOverAllowedAddressesOnly) {
    TolvaneAddressPolicy policy;
    policy.plainHttpHosts = {QStringLiteral("127.0.0.1")};
    const QStringList candidates{
        QStringLiteral("https://m1.example/base/zarvo/K1"),  QStringLiteral("https://m1.example/base/zarvo/K2"),
        QStringLiteral("https://no-key.example/sub"),        QStringLiteral("http://plain.example/zarvo/K1"),
        QStringLiteral("https://u:p@m2.example/zarvo/K1"),   QStringLiteral("http://127.0.0.1:9/zarvo/K1"),
        QStringLiteral("https://m3.example/zarvo/K1/zarvo/x"),
    };
    // Seven candidates give three endpoints. The two m1 keys share one endpoint, which is listed
    // once with its /base prefix. The address without a /zarvo/ part, the plain HTTP one outside
    // the policy and the one with a user name and password drop out. For m3 the path is cut at the
    // first /zarvo/, not the second.
    EXPECT_EQ(ZarvoCrash::endpoints(candidates, policy),
              (QStringList{QStringLiteral("https://m1.example/base/zarvo/crash"), QStringLiteral("http://127.0.0.1:9/zarvo/crash"),
                           QStringLiteral("https://m3.example/zarvo/crash")}));
}

TEST_F(ZarvoCrashTest, NothingPendingOrNoConsentMakesNoRequest) {
    ZarvoCrash::install(home.path());
    // Consent alone is not enough: with no crash, no marker and an empty note there is nothing to
    // send.
    EXPECT_EQ(send(QString(), options({QStringLiteral("/a")})), false);
    ZarvoCrash::onZoneError(QStringLiteral("boom"), QString());
    EXPECT_EQ(send(QString(), options({QStringLiteral("/a")}, /*consent=*/false)), false);
    // A note does not stand in for consent either, and the record is still pending after both
    // refusals.
    EXPECT_EQ(send(QStringLiteral("connect failed: x"), options({QStringLiteral("/a")}, false)), false);
    EXPECT_TRUE(server.reports().empty());
    EXPECT_TRUE(ZarvoCrash::pending().crash);
}

TEST_F(ZarvoCrashTest, AReportGoesOnToTheNextEndpointAndClearsWhatItSent) {
    ZarvoCrash::install(home.path());
    const QString logs = QDir(home.path()).filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    ZarvoCrash::setLogDirectory(logs);
    {
        // The inner scope closes the file, so all lines are written out before the send reads
        // them.
        QFile app(QDir(logs).filePath(QStringLiteral("app.log")));
        ASSERT_TRUE(app.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 10; ++i) app.write(QStringLiteral("line %1\n").arg(i).toUtf8());
        app.write("fetching https://s.example/zarvo/SECRETKEY\n");
    }
    // A log that cannot be read, and one that is missing.
    QDir().mkpath(QDir(logs).filePath(QStringLiteral("box.log")));
    ZarvoCrash::onZoneError(QStringLiteral("boom"), QStringLiteral("#0 main"));
    ZarvoCrash::mark(QStringLiteral("connecting"));
    // The first endpoint fails with a server error, which makes the send try /b; the same report
    // is thus seen twice by the server.
    server.answer("/a/zarvo/crash", 500);

    EXPECT_EQ(send(QStringLiteral("manual"), options({QStringLiteral("/a"), QStringLiteral("/b")})), true);
    const auto reports = server.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].path, "/a/zarvo/crash");
    EXPECT_EQ(reports[1].path, "/b/zarvo/crash");
    EXPECT_EQ(reports[1].contentType, "application/json; charset=utf-8");
    const auto json = reports[1].json();
    // The expected keys are not in alphabetical order, so this comparison relies on json() keeping
    // the order in which they were sent.
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "platform", "os", "locale", "time", "note", "session", "crash", "app_log",
                                              "box_log", "stderr", "stderr2", "logcat"}));
    EXPECT_EQ(json["app"], "1.2.3");
    EXPECT_EQ(json["platform"], "linux");
    EXPECT_EQ(json["note"], "manual");
    EXPECT_TRUE(QString::fromStdString(json["session"].get<std::string>()).startsWith(QStringLiteral("connecting ")));
    EXPECT_NE(json["crash"].get<std::string>().find("boom\n#0 main"), std::string::npos);
    std::string appLog = "line 1";
    for (int i = 2; i <= 10; ++i) appLog += "\nline " + std::to_string(i);
    // The key after /zarvo/ is masked while the rest of the address stays, and the line break at
    // the end of the log is gone.
    EXPECT_EQ(json["app_log"], appLog + "\nfetching https://s.example/zarvo/***");
    // box.log is a directory here, so it exists but cannot be opened, and the field carries the
    // reason instead of a log. The missing stderr log gives an empty text.
    EXPECT_TRUE(QString::fromStdString(json["box_log"].get<std::string>()).startsWith(QStringLiteral("(не прочитать: "))) << json["box_log"];
    EXPECT_EQ(json["stderr"], "");
    EXPECT_EQ(json["logcat"], "");

    // One accepted report clears the crash log, the marker and the copy made for sending, so the
    // next start has nothing to report.
    EXPECT_FALSE(ZarvoCrash::pending().crash);
    EXPECT_TRUE(ZarvoCrash::pending().marker.isEmpty());
    EXPECT_FALSE(exists(ZarvoCrash::kCrashLog));
    EXPECT_FALSE(exists(ZarvoCrash::kSendingLog));
}

TEST_F(ZarvoCrashTest, RecordsWrittenDuringASendSurviveItWhateverItsOutcome) {
    ZarvoCrash::install(home.path());
    for (const int status : {500, 200}) {
        SCOPED_TRACE(status);
        // The failed send of the first turn leaves both of its records in the log, so the second
        // turn starts by removing them.
        QFile::remove(home.file(QString::fromLatin1(ZarvoCrash::kCrashLog)));
        server.answer("/a/zarvo/crash", status);
        ZarvoCrash::onZoneError(QStringLiteral("before"), QString());
        // Set before the send starts, so the request stays unanswered and leaves a gap in which to
        // record another error.
        server.hold = true;
        const int seen = server.arrived;
        auto result = std::make_shared<std::optional<bool>>();
        // The lambda is a temporary that is gone while its coroutine is still suspended, so it
        // captures nothing and gets everything as parameters, which live in the coroutine. A QCoro
        // task starts at once and runs on although the returned object is dropped; the shared
        // pointer carries the result out.
        [](ZarvoCrash::SendOptions o, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
            auto sending = ZarvoCrash::send(QStringLiteral("1.2.3"), QString(), std::move(o));
            *into = co_await sending;
        }(options({QStringLiteral("/a")}), result);
        // Once the request has arrived, the old records have been moved to the sending copy, so
        // the next error goes into a new crash log. The count is compared with its earlier value
        // because it keeps growing over the turns.
        ASSERT_TRUE(waitUntil([&] { return server.arrived > seen; }));
        EXPECT_TRUE(exists(ZarvoCrash::kSendingLog));
        ZarvoCrash::onZoneError(QStringLiteral("during"), QString());
        server.hold = false;
        ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
        // The first star follows the shared pointer, the second opens the optional.
        EXPECT_EQ(**result, status == 200);
        EXPECT_FALSE(exists(ZarvoCrash::kSendingLog));
        const QString log = crashLog();
        EXPECT_TRUE(log.contains(QStringLiteral("during")));
        // A failed send puts its records back in front of the newer ones.
        EXPECT_EQ(log.contains(QStringLiteral("before")), status != 200);
        if (status != 200) {
            EXPECT_LT(log.indexOf(QStringLiteral("before")), log.indexOf(QStringLiteral("during")));
        }
    }
}

TEST_F(ZarvoCrashTest, ACopyLeftByARunThatDiedWhileSendingIsTakenBack) {
    // Both files must be there before install, because that is the step that joins them.
    write(QString::fromLatin1(ZarvoCrash::kSendingLog), "\n=== zone old ===\nold\n\n");
    write(QString::fromLatin1(ZarvoCrash::kCrashLog), "\n=== zone new ===\nnew\n\n");
    ZarvoCrash::install(home.path());
    EXPECT_TRUE(ZarvoCrash::pending().crash);
    EXPECT_FALSE(exists(ZarvoCrash::kSendingLog));
    // The older copy goes first and both texts are kept byte for byte, so the records stay in the
    // order in which they happened.
    EXPECT_EQ(crashLog(), QStringLiteral("\n=== zone old ===\nold\n\n\n=== zone new ===\nnew\n\n"));
}

}  // namespace
}  // namespace zarvo::test
