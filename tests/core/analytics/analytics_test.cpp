/*
 * Exercises the path from a logged record to error reporting. The first tests call the single
 * steps directly: the filter that judges an error, the step before sending, and the mapping of a
 * record to an event and a breadcrumb. The later ones run an ErrorReportingClient on a transport
 * that records what reaches it, fed first by the log integration alone and then by the real logger
 * through the controller. Events are waited for before they are counted. The logger is one shared
 * instance, so the controller fixture sets it up and resets it around each test.
 */
#include "core/analytics/analytics_controller.h"
#include "core/analytics/analytics_filter.h"
#include "core/analytics/analytics_log_integration.h"
#include "core/analytics/log_record_report.h"
#include "core/http_client/http_failure.h"
#include "core/logger/logger_controller.h"
#include "core/model/connection_failure.h"
#include "core/preferences/shared_preferences_provider.h"

#include "support/test_env.h"

#include <QAbstractSocket>
#include <QFile>
#include <QNetworkReply>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zarvo {
namespace {

// A proxy failure that is part of normal use.
struct ServiceNotRunningLike : ExpectedFailure {
    // The lookup turns the key into shown text; the empty second half means there is no detail
    // message.
    ErrorPair present(const TextLookup& t) const { return {t(QStringLiteral("errors.service")), std::nullopt}; }
    bool operator==(const ServiceNotRunningLike&) const = default;
};

// A closed set whose members answer the markers through methods.
struct ProfileLikeFailure {
    bool expected = false;
    // Answered per value and not per type, so the table below can hold an expected and an ordinary
    // member of the same struct.
    bool isExpected() const { return expected; }
    ErrorPair present(const TextLookup& t) const { return {t(QStringLiteral("errors.profiles")), std::nullopt}; }
    bool operator==(const ProfileLikeFailure&) const = default;
};

// Each row gives an error and the two answers wanted for it. Network errors and expected failures
// may be neither sent nor logged, while measured failures may be logged but not sent. An
// unexpected failure is judged by what it wraps, through several layers if need be. Wrapping also
// changes the answer for a measured failure: invalidConfig alone may be logged, but inside
// unexpected it may not.
TEST(AnalyticsFilterTest, WhichErrorsMayBeSentAndLogged) {
    struct Case {
        // Printed when a check fails, since the loop below would otherwise not show which row it
        // was.
        const char* what;
        std::optional<ErrorObject> error;
        bool send;
        bool log;
    };
    // Used in two rows, bare and under two layers of unexpected, which must get the same answers.
    const auto http = ErrorObject(HttpFailure::of(HttpFailureKind::connectionError));
    const std::vector<Case> cases{
        {"no error", std::nullopt, true, true},
        {"a text", ErrorObject(QStringLiteral("state error")), true, true},
        {"an exception", ErrorObject(std::make_exception_ptr(std::logic_error("bad state"))), true, true},
        {"an HTTP failure", http, false, false},
        {"a socket error", ErrorObject(QAbstractSocket::RemoteHostClosedError), false, false},
        {"a TLS handshake error", ErrorObject(QNetworkReply::SslHandshakeFailedError), false, false},
        {"a protocol error", ErrorObject(QNetworkReply::ProtocolFailure), false, false},
        {"an expected failure", ErrorObject(ServiceNotRunningLike{}), false, false},
        {"an expected member of a set", ErrorObject(ProfileLikeFailure{true}), false, false},
        {"an ordinary member of a set", ErrorObject(ProfileLikeFailure{false}), true, true},
        {"a measured failure", ErrorObject(ConnectionFailure::invalidConfig(QStringLiteral("x"))), false, true},
        {"a declined licence", ErrorObject(ConnectionFailure::missingPsiphonLicense()), false, true},
        {"unexpected wrapping a socket error",
         ErrorObject(ConnectionFailure::unexpected(ErrorObject(QAbstractSocket::ConnectionRefusedError))), false, false},
        {"unexpected wrapping a state error", ErrorObject(ConnectionFailure::unexpected(QStringLiteral("bad state"))), true, true},
        {"unexpected wrapping nothing", ErrorObject(ConnectionFailure::unexpected()), true, true},
        {"unexpected wrapping unexpected wrapping HTTP",
         ErrorObject(ConnectionFailure::unexpected(ErrorObject(ConnectionFailure::unexpected(http)))), false, false},
        {"unexpected wrapping a measured failure",
         ErrorObject(ConnectionFailure::unexpected(ErrorObject(ConnectionFailure::invalidConfig()))), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canSendEvent(c.error), c.send) << c.what;
        EXPECT_EQ(canLogEvent(c.error), c.log) << c.what;
    }
}

// An empty result means that the event is dropped; otherwise the returned event is the one to
// send.
TEST(AnalyticsFilterTest, BeforeSendDropsRefusedEventsAndBlanksTheUser) {
    ReportEvent refused;
    refused.error = ErrorObject(HttpFailure::of(HttpFailureKind::receiveTimeout));
    EXPECT_FALSE(QCoro::waitFor(analyticsBeforeSend(refused, {})).has_value());

    ReportEvent kept;
    kept.error = ErrorObject(QStringLiteral("crash"));
    kept.message = QStringLiteral("something broke");
    // All four fields are filled, so the comparison below shows that each of them is replaced.
    kept.user = ReportUser{QStringLiteral("id-1"), QStringLiteral("bob"), QStringLiteral("bob@example.com"), QStringLiteral("10.1.2.3")};
    const auto sent = QCoro::waitFor(analyticsBeforeSend(kept, {}));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->user, (ReportUser{QString(), QString(), QString(), QStringLiteral("0.0.0.0")}));
    EXPECT_EQ(sent->message, QStringLiteral("something broke"));
}

// The levels come first: All shares debug with Debug, and Off has no counterpart. One record is
// then mapped both ways, to an event and to a breadcrumb.
TEST(LogRecordReportTest, LevelsEventsAndBreadcrumbs) {
    EXPECT_EQ(toReportLevel(log::Level::All), ReportLevel::debug);
    EXPECT_EQ(toReportLevel(log::Level::Debug), ReportLevel::debug);
    EXPECT_EQ(toReportLevel(log::Level::Info), ReportLevel::info);
    EXPECT_EQ(toReportLevel(log::Level::Warning), ReportLevel::warning);
    EXPECT_EQ(toReportLevel(log::Level::Error), ReportLevel::error);
    EXPECT_EQ(toReportLevel(log::Level::Off), std::nullopt);

    log::LogRecord record;
    // Off is the level without a counterpart, so this record shows how the two mappings differ:
    // the event leaves its level empty, the breadcrumb falls back to info.
    record.level = log::Level::Off;
    record.message = QStringLiteral("msg");
    record.loggerName = QStringLiteral("ProfileRepository");
    record.error = ErrorObject(QStringLiteral("oops"));
    // The offset is in seconds: 12:00 at one hour ahead of UTC is 11:00 UTC, the time expected in
    // the event.
    record.time = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600);
    record.sequenceNumber = 42;

    const auto event = toEvent(record);
    EXPECT_EQ(event.error, ErrorObject(QStringLiteral("oops")));
    EXPECT_EQ(event.timestamp, QDateTime(QDate(2024, 5, 1), QTime(11, 0), Qt::UTC));
    // QDateTime compares points in time, so the check above would also pass for an unconverted
    // time. This one shows that the event really holds UTC.
    EXPECT_EQ(event.timestamp.timeSpec(), Qt::UTC);
    EXPECT_EQ(event.logger, QStringLiteral("ProfileRepository"));
    EXPECT_EQ(event.level, std::nullopt);
    EXPECT_EQ(event.extra.value(QStringLiteral("LogRecord.sequenceNumber")).toLongLong(), 42);

    const auto crumb = toBreadcrumb(record);
    EXPECT_EQ(crumb.level, ReportLevel::info) << "a level that maps to none becomes info";
    EXPECT_EQ(crumb.category, QStringLiteral("log"));
    EXPECT_EQ(crumb.type, QStringLiteral("debug"));
    EXPECT_EQ(crumb.data.value(QStringLiteral("LogRecord.error")).toString(), QStringLiteral("oops"));
    // The record was given no stack trace, and then the key is left out altogether.
    EXPECT_FALSE(crumb.data.contains(QStringLiteral("LogRecord.stackTrace")));
    EXPECT_EQ(crumb.data.value(QStringLiteral("LogRecord.loggerName")).toString(), QStringLiteral("ProfileRepository"));

}

// The end of the reporting path: it keeps a copy of each event in order of arrival, so a test can
// look at what would have been sent.
class RecordingTransport final : public ReportTransport {
public:
    void send(const ReportEvent& event) override { events.push_back(event); }
    std::vector<ReportEvent> events;
};

// An ErrorReportingClient whose transports are all the one recording transport, so the events of
// several starts gather in one list. The factory captures `this`: the object must stay at its
// address, neither copied nor moved, for as long as the client may ask for a transport.
struct RecordingClient {
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    QStringList endpoints;
    std::shared_ptr<ErrorReportingClient> client = std::make_shared<ErrorReportingClient>(
        [this](const QString& dsn) -> std::shared_ptr<ReportTransport> {
            // One entry for each transport asked for, which lets a test count the starts and see
            // the endpoint of each.
            endpoints << dsn;
            return transport;
        });
};

// Builds a record as the logger would hand it on, stamped with the current time. Without an error
// argument the record carries none.
log::LogRecord recordAt(log::Level level, const QString& message, std::optional<ErrorObject> error = std::nullopt) {
    log::LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = QStringLiteral("Test");
    record.error = std::move(error);
    record.time = QDateTime::currentDateTime();
    return record;
}

// Feeds one record of each level to the integration. Debug leaves nothing, info and warning leave
// a breadcrumb each, and error leaves both an event and a breadcrumb.
TEST(AnalyticsLogIntegrationTest, ErrorsBecomeEventsAndInfoBecomesBreadcrumbs) {
    RecordingClient r;
    auto integration = std::make_shared<AnalyticsLogIntegration>();
    // The integration travels in the options, so the object fed below is the one the client has
    // started. Records are therefore logged only after this line.
    ASSERT_TRUE(QCoro::waitFor(r.client->start(AnalyticsController::reportOptions(integration))).has_value());
    EXPECT_EQ(r.client->integrationNames(), QStringList{QStringLiteral("AnalyticsLogIntegration")});

    integration->onLog(recordAt(log::Level::Debug, QStringLiteral("debug line")));
    EXPECT_TRUE(r.client->breadcrumbs().empty());
    integration->onLog(recordAt(log::Level::Info, QStringLiteral("info line")));
    integration->onLog(recordAt(log::Level::Warning, QStringLiteral("warning line")));
    EXPECT_TRUE(r.transport->events.empty());
    integration->onLog(recordAt(log::Level::Error, QStringLiteral("error line"), ErrorObject(QStringLiteral("crash"))));
    // The event reaches the transport with a delay, so its arrival is awaited before anything is
    // counted.
    test::waitUntil([&] { return !r.transport->events.empty(); });

    ASSERT_EQ(r.transport->events.size(), 1u);
    const auto& event = r.transport->events.front();
    EXPECT_EQ(event.message, QStringLiteral("error line"));
    // The record names no user, so the address must have been set on the way to the transport.
    EXPECT_EQ(event.user->ipAddress, QStringLiteral("0.0.0.0"));
    // The info and warning lines make two. The error's own breadcrumb is added only after its
    // event has taken its list, which is why the client then holds three.
    EXPECT_EQ(event.breadcrumbs.size(), 2) << "the breadcrumbs before it, not its own";
    ASSERT_EQ(r.client->breadcrumbs().size(), 3u) << "an error record also leaves a breadcrumb";
    EXPECT_EQ(r.client->breadcrumbs().back().message, QStringLiteral("error line"));
    EXPECT_EQ(r.endpoints, QStringList{QString()}) << "reporting starts with the empty endpoint";
}

// Gives each test its own home directory, recording client and console list. Containers made by
// one test share the preferences file and the client, so a second container behaves like the next
// start of the application.
class AnalyticsControllerTest : public ::testing::Test {
protected:
    // The logger writes to a file in the temporary home and to `console`, through a lambda that
    // holds `this`.
    void SetUp() override { log::LoggerController::init(home.file("app.log"), [this](const QString& line) { console << line; }); }
    // Runs before the members are destroyed, so the logger no longer holds the lambda when
    // `console` goes away.
    void TearDown() override { log::LoggerController::reset(); }

    std::unique_ptr<state::Container> container() {
        return std::make_unique<state::Container>(std::vector<state::Override>{
            preferencesFilePathProvider.overrideWithValue(home.file("preferences.json")),
            errorReportingClientProvider.overrideWithValue(reporting.client)});
    }
    // Waits until the controller has its first value and passes on whether that happened. The
    // tests assert it before they call requireValue.
    bool loaded(state::Container& c) {
        return test::waitUntil([&] { return !c.read(analyticsControllerProvider).isLoading(); });
    }

    test::TempHome home;
    RecordingClient reporting;
    QStringList console;
};

// Follows one setting through on, on again and off, then reads it in a second container. The inner
// block destroys the first container before that, so the value seen at the end has to come from
// the preferences file.
TEST_F(AnalyticsControllerTest, OnUntilTurnedOffAndRemembered) {
    {
        auto c = container();
        ASSERT_TRUE(loaded(*c));
        EXPECT_TRUE(c->read(analyticsControllerProvider).requireValue()) << "absent means on";

        auto controller = c->notifier(analyticsControllerProvider);
        ASSERT_TRUE(QCoro::waitFor(controller->enableAnalytics()).has_value());
        EXPECT_TRUE(c->read(analyticsControllerProvider).requireValue());
        EXPECT_TRUE(reporting.client->isEnabled());
        auto* logs = log::LoggerController::instance();
        ASSERT_TRUE(logs->hasPrinter(QStringLiteral("analytics")));
        // Kept to compare with the printer found after the second call.
        const auto printer = logs->printer(QStringLiteral("analytics"));

        // Enabling again keeps the printer and starts the client again.
        ASSERT_TRUE(QCoro::waitFor(controller->enableAnalytics()).has_value());
        EXPECT_EQ(logs->printer(QStringLiteral("analytics")), printer);
        // Two successful calls have asked for a transport twice, each time with the empty
        // endpoint.
        EXPECT_EQ(reporting.endpoints, (QStringList{QString(), QString()}));

        // A logged error travels through the printer, the filter and the transport.
        log::Logger(QStringLiteral("Somewhere")).error(QStringLiteral("it broke"), QStringLiteral("state error"));
        // There is no error here, only a message. The filter judges the error and not the wording,
        // so this record is sent as well and makes the second event.
        log::Logger(QStringLiteral("Somewhere")).error(QStringLiteral("no network"), std::nullopt);
        test::waitUntil([&] { return reporting.transport->events.size() >= 2; });
        ASSERT_EQ(reporting.transport->events.size(), 2u);
        EXPECT_EQ(reporting.transport->events[0].message, QStringLiteral("it broke"));
        EXPECT_EQ(reporting.transport->events[0].user->ipAddress, QStringLiteral("0.0.0.0"));

        // Turning off has to show in three places: the controller's value, the client and the
        // logger's list of printers.
        ASSERT_TRUE(QCoro::waitFor(controller->disableAnalytics()).has_value());
        EXPECT_FALSE(c->read(analyticsControllerProvider).requireValue());
        EXPECT_FALSE(reporting.client->isEnabled());
        EXPECT_FALSE(logs->hasPrinter(QStringLiteral("analytics")));
    }
    auto next = container();
    ASSERT_TRUE(loaded(*next));
    EXPECT_FALSE(next->read(analyticsControllerProvider).requireValue()) << "the next start reads it off";
    bool sawEnabling = false;
    // Gathers over all lines with |=, since the wanted line may stand anywhere among the others.
    for (const auto& line : console) sawEnabling |= line.contains(QStringLiteral("[AnalyticsController] enabling analytics"));
    EXPECT_TRUE(sawEnabling);
}

// What the logger is given reaches error reporting with its kind: a failure of the HTTP client
// becomes neither event nor breadcrumb, a measured connection failure only a breadcrumb (its event
// is dropped by the filter), a caught exception is judged by the failure it carries.
TEST_F(AnalyticsControllerTest, LoggedFailuresAreJudgedByTheirKind) {
    auto c = container();
    ASSERT_TRUE(loaded(*c));
    ASSERT_TRUE(QCoro::waitFor(c->notifier(analyticsControllerProvider)->enableAnalytics()).has_value());
    // Keeps only the breadcrumbs of the logger used below. The controller logs lines of its own,
    // and these must not disturb the comparison.
    const auto crumbs = [&] {
        QStringList out;
        for (const auto& b : reporting.client->breadcrumbs())
            if (b.data.value(QStringLiteral("LogRecord.loggerName")) == QStringLiteral("Somewhere")) out << b.message;
        return out;
    };
    const log::Logger logger(QStringLiteral("Somewhere"));
    const auto http = HttpFailure::of(HttpFailureKind::receiveTimeout);
    logger.error(QStringLiteral("request failed"), http);
    // The same failure as above, this time inside an exception pointer. It has to be unpacked, or
    // it would pass as an ordinary exception and be sent.
    logger.error(QStringLiteral("request thrown"), std::make_exception_ptr(ErrorObject(http)));
    logger.warning(QStringLiteral("refused options"), ConnectionFailure::invalidConfig());
    // A measured failure is not sent even at error level, where an event would otherwise arise.
    // The optional around it must not hide its kind.
    logger.error(QStringLiteral("refused options again"), std::optional<ConnectionFailure>(ConnectionFailure::invalidConfig()));
    // The only one of the five that may be sent: it wraps a plain text, which is neither expected
    // nor measured.
    logger.error(QStringLiteral("unexpected"), ConnectionFailure::unexpected(QStringLiteral("bad state")));
    test::waitUntil([&] { return !reporting.transport->events.empty(); });
    // The wait above ends with the first event. Handling what is still queued gives a second,
    // unwanted event the chance to arrive before the count.
    test::drainEvents();

    ASSERT_EQ(reporting.transport->events.size(), 1u);
    EXPECT_EQ(reporting.transport->events[0].message, QStringLiteral("unexpected"));
    ASSERT_TRUE(reporting.transport->events[0].error.has_value());
    EXPECT_TRUE(reporting.transport->events[0].error->isUnexpected());
    // Three of the five records left a breadcrumb, in the order they were logged; both forms of
    // the HTTP failure are absent.
    EXPECT_EQ(crumbs(), (QStringList{QStringLiteral("refused options"), QStringLiteral("refused options again"),
                                     QStringLiteral("unexpected")}));
    // The log file still shows the error's text.
    QFile file(home.file("app.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failure kept out of events and breadcrumbs is still written to the file, so the filter
    // acts on reporting and not on the log itself.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(http.toString()));
}

}  // namespace
}  // namespace zarvo
