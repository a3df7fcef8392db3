/*
 * Exercises how errors become the texts a user sees. ErrorPresenter turns an error into an
 * ErrorPair, a type and an optional message, by looking up text keys through a TextLookup;
 * presentError then puts the name of the failed action in front. Most tests look keys up in a
 * small table here, and the last one uses the loaded English translations. Between them stand
 * tests for the handlers that turn thrown or streamed errors into std::expected failures, and for
 * the alert service that records what it was shown.
 */
#include "core/db/db_error.h"
#include "core/model/connection_failure.h"
#include "core/notification/recording_notices.h"
#include "utils/error_presenter.h"
#include "utils/exception_handler.h"

#include "support/test_env.h"

#include <QMap>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace zarvo {
namespace {

// The English texts of the keys these failures use; any other key reads as itself.
QString english(const QString& key) {
    static const QMap<QString, QString> texts{
        {QStringLiteral("errors.unexpected"), QStringLiteral("Unexpected error")},
        {QStringLiteral("errors.connection.timeout"), QStringLiteral("Connection timeout")},
        {QStringLiteral("errors.connection.badCertificate"), QStringLiteral("Bad certificate")},
        {QStringLiteral("errors.connection.badResponse"), QStringLiteral("Bad response")},
        {QStringLiteral("errors.connection.connectionError"), QStringLiteral("Connection error")},
        {QStringLiteral("errors.connection.unexpected"), QStringLiteral("Unexpected connection error")},
        {QStringLiteral("errors.connectivity.unexpected"), QStringLiteral("Unexpected failure")},
        {QStringLiteral("errors.connectivity.missingVpnPermission"), QStringLiteral("Missing VPN permission")},
        {QStringLiteral("errors.singbox.invalidConfig"), QStringLiteral("Invalid configuration")},
        {QStringLiteral("errors.warp.missingLicense"), QStringLiteral("Warp license required")},
        {QStringLiteral("errors.warp.missingLicenseMsg"), QStringLiteral("WARP terms")},
    };
    // The second argument is the default, so a missing key comes back unchanged and a test can
    // expect the key itself.
    return texts.value(key, key);
}
// The lookup handed to the presenter throughout; the map inside `english` has the same name but is
// local to that function.
const TextLookup texts = english;

// A gRPC-like call error: it carries a code and, maybe, a message.
struct CallError {
    int code = 14;
    QString message;
    // An empty message counts as none, which makes the presenter fall back on toString.
    std::optional<QString> rpcMessage() const { return message.isEmpty() ? std::nullopt : std::optional(message); }
    QString toString() const { return QStringLiteral("gRPC Error (code: %1)").arg(code); }
    bool operator==(const CallError&) const = default;
};

// An options failure: it presents as "Unexpected error" whatever it holds.
struct OptionsFailure {
    QString what;
    // `what` is left out on purpose of the pair, so a test can tell whether a caller adds it by
    // itself.
    ErrorPair present(const TextLookup& t) const { return {t(QStringLiteral("errors.unexpected")), std::nullopt}; }
    bool operator==(const OptionsFailure&) const = default;
};

// An unexpected failure is only a wrapper: the presenter goes inward until it finds an error that
// isn't one, and presents that.
TEST(ErrorPresenterTest, UnwrapsUnexpectedFailuresToTheInnermostCause) {
    const auto timeout = HttpFailure::of(HttpFailureKind::receiveTimeout);
    // Two wrappers around a timeout; the pair expected is the timeout's own, with no trace of
    // either layer.
    const auto nested = ConnectionFailure::unexpected(ErrorObject(ConnectionFailure::unexpected(ErrorObject(timeout))));
    EXPECT_EQ(ErrorPresenter::errorToPair(nested, texts), (ErrorPair{QStringLiteral("Connection timeout"), std::nullopt}));

    EXPECT_EQ(ErrorPresenter::errorToPair(ConnectionFailure::unexpected(), texts),
              (ErrorPair{QStringLiteral("Unexpected failure"), std::nullopt}))
        << "without an inner error the area presents its own member";
    // A plain text has no presentation of its own, so it becomes the message under the general
    // "Unexpected error", not under the connection area's "Unexpected failure".
    EXPECT_EQ(ErrorPresenter::errorToPair(ConnectionFailure::unexpected(QStringLiteral("core died")), texts),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("core died")}));
}

// The database error is wrapped, so it is unwrapped first. Its key is not in the table and
// therefore reads as itself, which shows which key was chosen; SQLite's wording appears nowhere in
// the pair.
TEST(ErrorPresenterTest, ADatabaseErrorShowsTheAppsTextAndNotSqlites) {
    const auto damaged = db::DbError::sqlite(QStringLiteral("file is not a database"), 26);
    const auto wrapped = ConnectionFailure::unexpected(ErrorObject(damaged));
    EXPECT_EQ(ErrorPresenter::presentError(wrapped, QStringLiteral("Add"), texts),
              (ErrorPair{QStringLiteral("Add"), QStringLiteral("errors.storage.unusable")}));
}

// Errors without a presentation of their own get "Unexpected error" and the best text they offer:
// the call's message, else its toString, or the what() of an exception. HTTP failures get a type
// chosen by their kind.
TEST(ErrorPresenterTest, PresentsCallErrorsHttpFailuresAndAnythingElse) {
    EXPECT_EQ(ErrorPresenter::errorToPair(CallError{14, QStringLiteral("core is down")}, texts),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("core is down")}));
    // The empty message makes rpcMessage return nothing, so the text form with the code is shown.
    EXPECT_EQ(ErrorPresenter::errorToPair(CallError{2, QString()}, texts),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("gRPC Error (code: 2)")}));
    EXPECT_EQ(ErrorPresenter::errorToPair(std::make_exception_ptr(std::runtime_error("boom")), texts),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("boom")}));

    struct Case {
        HttpFailure failure;
        ErrorPair expected;
    };
    // Given to the timeouts too, which shows that they drop the detail while the certificate,
    // response, cancel and unknown kinds pass it on.
    const auto msg = std::optional<QString>(QStringLiteral("detail"));
    const std::vector<Case> cases{
        {HttpFailure::of(HttpFailureKind::connectionTimeout, msg), {QStringLiteral("Connection timeout"), std::nullopt}},
        {HttpFailure::of(HttpFailureKind::sendTimeout, msg), {QStringLiteral("Connection timeout"), std::nullopt}},
        {HttpFailure::of(HttpFailureKind::badCertificate, msg), {QStringLiteral("Bad certificate"), msg}},
        {HttpFailure::of(HttpFailureKind::badResponse, msg), {QStringLiteral("Bad response"), msg}},
        {HttpFailure::of(HttpFailureKind::connectionError), {QStringLiteral("Connection error"), std::nullopt}},
        {HttpFailure::of(HttpFailureKind::cancel, msg), {QStringLiteral("Unexpected connection error"), msg}},
        {HttpFailure::of(HttpFailureKind::unknown, msg), {QStringLiteral("Unexpected connection error"), msg}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorPresenter::errorToPair(c.failure, texts), c.expected) << c.failure.toString().toStdString();
}

// The action takes the place of the type, and the error's own type moves into the message.
TEST(ErrorPresenterTest, PresentErrorPutsTheActionFirst) {
    const QString action = QStringLiteral("Failed to update profile");
    EXPECT_EQ(ErrorPresenter::presentError(ConnectionFailure::unexpected(), action, texts),
              (ErrorPair{action, QStringLiteral("Unexpected failure")}));
    // When the error has a message too, both go into one string with a line break between:
    // "Invalid configuration", then "no outbounds".
    EXPECT_EQ(ErrorPresenter::presentError(ConnectionFailure::invalidConfig(QStringLiteral("no outbounds")), action, texts),
              (ErrorPair{action, QStringLiteral("Invalid configuration\nno outbounds")}));
    // The short form is the type alone, so the detail "404" is left out.
    EXPECT_EQ(ErrorPresenter::presentShortError(HttpFailure::of(HttpFailureKind::badResponse, QStringLiteral("404")), texts),
              QStringLiteral("Bad response"));
}

TEST(ConnectionFailureTest, TextFormsPresentationsAndEquality) {
    EXPECT_EQ(ConnectionFailure::unexpected().toString(), QStringLiteral("ConnectionFailure.unexpected(error: null, stackTrace: null)"));
    EXPECT_EQ(ConnectionFailure::invalidConfig(QStringLiteral("x")).toString(), QStringLiteral("ConnectionFailure.invalidConfig(message: x)"));
    EXPECT_EQ(ConnectionFailure::missingWarpLicense().toString(), QStringLiteral("ConnectionFailure.missiingWarpLicense()"));
    EXPECT_EQ(ConnectionFailure::missingPsiphonLicense().toString(), QStringLiteral("ConnectionFailure.missingPsiphonLicense()"));
    // Neither "m" nor "bad" shows up: the inner options failure decides the whole pair.
    EXPECT_EQ(ConnectionFailure::invalidConfigOption(QStringLiteral("m"), ErrorObject(OptionsFailure{QStringLiteral("bad")})).present(texts),
              (ErrorPair{QStringLiteral("Unexpected error"), std::nullopt}))
        << "presents only what its options failure presents";
    EXPECT_EQ(ConnectionFailure::missingWarpLicense().present(texts),
              (ErrorPair{QStringLiteral("Warp license required"), QStringLiteral("WARP terms")}));
    EXPECT_EQ(ConnectionFailure::missingVpnPermission(QStringLiteral("denied")).present(texts),
              (ErrorPair{QStringLiteral("Missing VPN permission"), QStringLiteral("denied")}));

    const QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    // Errors held in an ErrorObject are compared by content, so two separately built lists with
    // the same entries are equal.
    EXPECT_EQ(ConnectionFailure::unexpected(ErrorObject(list), QStringLiteral("trace")),
              ConnectionFailure::unexpected(ErrorObject(QStringList(list)), QStringLiteral("trace")));
    // Different held types are unequal, even though the text is also the list's first entry.
    EXPECT_NE(ConnectionFailure::unexpected(ErrorObject(list)), ConnectionFailure::unexpected(ErrorObject(QStringLiteral("a"))));
    EXPECT_EQ(ConnectionFailure::missingWarpLicense(), ConnectionFailure::missingWarpLicense());

    // The two markers separate the failures: a refused configuration is expected and measured, an
    // unexpected one is not. The analytics filter's answers depend on this difference.
    EXPECT_TRUE(ErrorObject(ConnectionFailure::invalidConfig()).isExpectedMeasured());
    EXPECT_FALSE(ErrorObject(ConnectionFailure::unexpected()).isExpectedMeasured());
    EXPECT_TRUE(ErrorObject(ConnectionFailure::unexpected()).isUnexpected());
}

using Outcome = std::expected<int, QString>;

// Fails only after it has been suspended once, so the exception appears while the handler awaits
// the task and not when it calls the function.
QCoro::Task<Outcome> failLater() {
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await pause;
    throw std::runtime_error("thrown while awaited");
}

// Covers the four ways a call can end: a value, a failure of its own, a throw from the call itself
// and a throw while awaited. Only the two throws go through onError, which the "mapped: " prefix
// makes visible.
TEST(ExceptionHandlerTest, ThrownErrorsBecomeFailuresAndResultsPassUnchanged) {
    const auto onError = [](const ErrorObject& error, const std::optional<QString>&) {
        return QStringLiteral("mapped: ") + error.toString();
    };
    auto value = QCoro::waitFor(ExceptionHandler::exceptionHandler([]() -> QCoro::Task<Outcome> { co_return 7; }, onError));
    EXPECT_EQ(value, Outcome(7));

    auto failure = QCoro::waitFor(ExceptionHandler::exceptionHandler(
        []() -> QCoro::Task<Outcome> { co_return std::unexpected(QStringLiteral("own failure")); }, onError));
    EXPECT_EQ(failure, Outcome(std::unexpect, QStringLiteral("own failure")));

    // This lambda has no co_await or co_return, so it is an ordinary function and throws before
    // any task exists. The handler must therefore guard the call as well as the await.
    auto syncThrow = QCoro::waitFor(ExceptionHandler::exceptionHandler(
        []() -> QCoro::Task<Outcome> { throw std::runtime_error("thrown at once"); }, onError));
    EXPECT_EQ(syncThrow, Outcome(std::unexpect, QStringLiteral("mapped: thrown at once")));

    auto asyncThrow = QCoro::waitFor(ExceptionHandler::exceptionHandler(failLater, onError));
    EXPECT_EQ(asyncThrow, Outcome(std::unexpect, QStringLiteral("mapped: thrown while awaited")));
}

// The handler is a pair of callbacks that both end in the same sink: onError maps the error and
// passes it on as a failure, onData passes the value on.
TEST(StreamExceptionHandlerTest, ErrorsBecomeFailuresAndTheStreamGoesOn) {
    std::vector<Outcome> seen;
    auto handler = handleExceptions<int, QString>(
        [](const ErrorObject& e, const std::optional<QString>&) { return e.toString(); },
        [&](Outcome o) { seen.push_back(std::move(o)); });
    handler.onError(QStringLiteral("first"));
    handler.onError(std::make_exception_ptr(std::runtime_error("second")), QStringLiteral("trace"));
    // Data after two errors still arrives, so an error does not close the handler.
    handler.onData(3);
    EXPECT_EQ(seen, (std::vector<Outcome>{Outcome(std::unexpect, QStringLiteral("first")),
                                          Outcome(std::unexpect, QStringLiteral("second")), Outcome(3)}));
}

// The fake keeps the pair exactly as presentError built it, so other tests can compare alerts by
// value.
TEST(NoticeServicesTest, RecordingFakesKeepWhatWasShown) {
    RecordingErrorAlertService alerts;
    QCoro::waitFor(alerts.showCustomAlertFromErr(ErrorPresenter::presentError(
        HttpFailure::of(HttpFailureKind::connectionTimeout), QStringLiteral("Failed to add profile"), texts)));
    EXPECT_EQ(alerts.alerts, QList<ErrorPair>{(ErrorPair{QStringLiteral("Failed to add profile"), QStringLiteral("Connection timeout")})});
}

}  // namespace
}  // namespace zarvo

#include "core/localization/translations_loader.h"

namespace zarvo {
namespace {

// Repeats a few cases with the loaded translations in place of the table, so a key missing from
// them would show up as raw key text.
TEST(ErrorPresenterTest, PresentsThroughTheEnglishTextTree) {
    auto english = loadTranslations(AppLocale::en);
    ASSERT_TRUE(english.has_value()) << english.error().message.toStdString();
    const TextLookup tree = textLookup(*english);

    EXPECT_EQ(ErrorPresenter::errorToPair(HttpFailure::of(HttpFailureKind::connectionTimeout), tree),
              (ErrorPair{QStringLiteral("Connection timeout"), std::nullopt}));
    EXPECT_EQ(ErrorPresenter::errorToPair(QStringLiteral("odd"), tree),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("odd")}));
    // Only the type is compared here; the message is left to the translations.
    EXPECT_EQ(ErrorPresenter::errorToPair(ConnectionFailure::missingWarpLicense(), tree).type,
              QStringLiteral("Warp license required"));
    EXPECT_EQ(ErrorPresenter::errorToPair(ConnectionFailure::unexpected(), tree).type, QStringLiteral("Unexpected failure"));
    // The loaded tree treats an unknown key as the table does, by returning it unchanged.
    EXPECT_EQ(tree(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
}

}  // namespace
}  // namespace zarvo
