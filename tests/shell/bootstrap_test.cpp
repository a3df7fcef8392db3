/*
 * Runs whole start-ups of the app in a temporary home and checks the window shown, the console
 * lines, the files left on disk and the notices told. The fixture's options() points a start-up at
 * that home, collects log lines in `console` and puts a label named "app" in place of the real
 * view, so a test tells success from the "bootError" screen by object name. A test calls start(),
 * then polls until shownWindow() is set. Two tests give runStartupSteps a hand-made step table
 * instead. The logger is shared by the whole process, so it is reset between two starts of one
 * test.
 */
#include "bootstrap.h"

#include "core/dialog/recording_dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger_controller.h"
#include "core/localization/locale_preferences.h"
#include "core/notification/recording_notices.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences_provider.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "ui/notice_widgets.h"
#include "ui/overlay/dialog_notifier.h"
#include "support/startup_options.h"
#include "support/test_env.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <qcoro/qcorotimer.h>

#include "core/localization/translations_provider.h"
#include "utils/error_presenter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/inotify.h>
#include <unistd.h>

using namespace zarvo;
using namespace std::chrono_literals;

namespace {

class BootstrapTest : public ::testing::Test {
protected:
    // The logger outlives a test, while its sink writes into this fixture's `console`; the reset
    // has to come before the fixture is destroyed. Passing nullptr gives Qt its default message
    // handler back.
    void TearDown() override {
        log::LoggerController::reset();
        qInstallMessageHandler(nullptr);
    }

    // The core library defaults to the one in the build's output folder; a test passes another
    // path to make the core's set-up fail. The result is returned by value, so a test can still
    // change limits, hooks or overrides before it moves the options into a controller.
    BootstrapOptions options(const QString& root, const QString& coreLibrary = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so")) {
        BootstrapOptions o = test::startupOptionsUnder(root, coreLibrary);
        // Captures the fixture, so a controller made from these options must not log after the
        // test's end.
        o.consoleSink = [this](const QString& line) { console.push_back(line); };
        o.makeAppView = [](state::Container&) {
            auto* view = new QLabel(QStringLiteral("app"));
            view->setObjectName(QStringLiteral("app"));
            return view;
        };
        return o;
    }
    // Runs a whole start-up; yields the object name of the window it showed.
    static QString shownAfterStartUp(BootstrapOptions o) {
        // The controller is local, so the whole start-up is torn down before the caller looks at
        // files or log lines.
        StartupController controller(std::move(o));
        controller.start();
        // On a time-out the null string matches neither "app" nor "bootError", so the caller's
        // comparison fails without a null window being used.
        if (!test::waitUntil([&] { return controller.shownWindow() != nullptr; })) return QString();
        return controller.shownWindow()->objectName();
    }
    // The preferences file as compact JSON.
    std::string storedPreferences() const {
        // The ordered JSON type keeps the keys as they stand in the file, so comparing the text
        // also checks the order in which they were stored. A file that cannot be opened gives an
        // empty string; one that is not JSON makes parse() throw.
        QFile file(home.file(QStringLiteral("prefs.json")));
        if (!file.open(QIODevice::ReadOnly)) return std::string();
        return nlohmann::ordered_json::parse(file.readAll().toStdString()).dump();
    }
    // The console lines without their time, for comparing (the stack traces after error lines left out).
    std::vector<QString> messages() const {
        std::vector<QString> out;
        // A stack trace reaches the sink as one string starting with "#0 ", so this test drops it
        // whole. The time takes the first 13 characters of the other lines.
        for (const auto& line : console)
            if (!line.startsWith(QStringLiteral("#"))) out.push_back(line.mid(13));
        return out;
    }

    // A new one for each test, as the fixture is built anew; starts within one test share it and
    // so see each other's files.
    test::TempHome home;
    std::vector<QString> console;
};

}  // namespace

// Finds each step's line by its text and compares positions, so unrelated lines between two steps
// do no harm. Exact positions are asked for just at the beginning and around the silent-start
// line.
TEST_F(BootstrapTest, StepsRunInOrderAndDebugLinesStopAfterLoggerController) {
    StartupController controller(options(home.path()));
    controller.start();
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
    EXPECT_EQ(controller.shownWindow()->objectName(), QStringLiteral("app"));

    const auto lines = messages();
    const std::vector<QString> expectedStart{
        "[INFO]     [bootstrap] initializing [directories]",
        "[DEBUG]    [bootstrap] [directories] initialized in 0ms",
        "[INFO]     [bootstrap] initializing [app info]",
    };
    // Guards the fixed indexes below.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], expectedStart[0]);
    // The time taken differs from run to run, so the comparison stops before it.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[DEBUG]    [bootstrap] [directories] initialized in ")));
    EXPECT_EQ(lines[2], expectedStart[2]);

    // Gives the index of the first line that holds the text, or -1 when there is none; comparing
    // with -1 therefore checks that a line was not written.
    auto at = [&](const QString& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text)) return static_cast<int>(i);
        return -1;
    };
    const int loggerController = at(QStringLiteral("initializing [logger controller]"));
    ASSERT_GE(loggerController, 0);
    // After the migration: the silent-start line, then whether the app starts at login (with its
    // time, as every step before the logger controller's), then the log files.
    const int silentStart = at(QStringLiteral("[bootstrap] silent start ["));
    ASSERT_GE(silentStart, 0);
    // The home is new and has no preferences file, so this is the default value.
    EXPECT_EQ(lines[silentStart], QStringLiteral("[DEBUG]    [bootstrap] silent start [Disabled]"));
    EXPECT_EQ(at(QStringLiteral("remain hidden")), -1);
    EXPECT_LT(at(QStringLiteral("initializing [preferences migration]")), silentStart);
    // The +1 asks for the very next line: the "remain hidden" line would stand between the two if
    // the silent start were on.
    EXPECT_EQ(at(QStringLiteral("initializing [auto start service]")), silentStart + 1);
    const int autoStartDone = at(QStringLiteral("[bootstrap] [auto start service] initialized in "));
    // Also proves that the line exists, since -1 could not be greater.
    EXPECT_GT(autoStartDone, silentStart + 1);
    EXPECT_LT(autoStartDone, at(QStringLiteral("initializing [logs repository]")));
    EXPECT_LT(at(QStringLiteral("initializing [logs repository]")), loggerController);
    EXPECT_LT(loggerController, at(QStringLiteral("initializing [profile repository]")));
    EXPECT_LT(at(QStringLiteral("initializing [profile repository]")), at(QStringLiteral("initializing [tavrik-core]")));
    EXPECT_LT(at(QStringLiteral("initializing [tavrik-core]")), at(QStringLiteral("initializing [translations]")));
    EXPECT_LT(at(QStringLiteral("initializing [translations]")), at(QStringLiteral("initializing [active profile]")));
    EXPECT_LT(at(QStringLiteral("initializing [active profile]")),
              at(QStringLiteral("initializing [chain profile extra security]")));
    EXPECT_LT(at(QStringLiteral("initializing [chain profile extra security]")),
              at(QStringLiteral("initializing [chain profile unblocker]")));
    EXPECT_EQ(at(QStringLiteral("[chain profile unblocker] error initializing")), -1);
    EXPECT_LT(at(QStringLiteral("initializing [chain profile unblocker]")),
              at(QStringLiteral("initializing [per-app auto selection]")));
    EXPECT_EQ(at(QStringLiteral("[per-app auto selection] error initializing")), -1);
    // The "initialized in" lines are debug lines, and from this step on the console no longer gets
    // them. The index starts from an int, which the assertion above has shown not to be negative.
    for (size_t i = loggerController; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].contains(QStringLiteral(" initialized in "))) << lines[i].toStdString();
    // The summary closes the start-up's steps; only the first frame's line (with its time since
    // the start) and what the app began meanwhile (the core, the first page) may log after it.
    const int took = at(QStringLiteral("[bootstrap] bootstrap took ["));
    ASSERT_GE(took, 0);
    EXPECT_TRUE(lines[took].startsWith(QStringLiteral("[INFO]     [bootstrap] bootstrap took [")));
    // Fits a line such as "[INFO]     [bootstrap] first frame of the app painted after [12ms]";
    // the anchors refuse text before or after it.
    static const QRegularExpression firstFrame(QStringLiteral(R"(^\[INFO\]     \[bootstrap\] first frame of the .+ painted after \[\d+ms\]$)"));
    for (size_t i = took + 1; i < lines.size(); ++i) {
        // Lines of other loggers may follow the summary freely; only the bootstrap's own have to
        // be the first-frame line.
        if (lines[i].contains(QStringLiteral("[bootstrap]"))) {
            EXPECT_TRUE(firstFrame.match(lines[i]).hasMatch()) << lines[i].toStdString();
        }
    }

    // The log file was emptied by the logs repository step and holds what came after it.
    QFile appLog(QDir(PlatformFolders::under(home.path()).applicationSupport).filePath(QStringLiteral("app.log")));
    ASSERT_TRUE(appLog.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(appLog.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("initializing [directories]")));
    // The file has its own line format, "[I] bootstrap:", unlike the console's "[INFO]
    // [bootstrap]".
    EXPECT_TRUE(text.contains(QStringLiteral("[I] bootstrap: bootstrap took [")));
}

// The root given to the start-up is a plain file, so no folder can be made beneath it and the
// first step, the directories, fails.
TEST_F(BootstrapTest, StrictStepFailureShowsTheBootErrorScreen) {
    QFile blocker(home.file(QStringLiteral("blocked")));
    blocker.open(QIODevice::WriteOnly);
    // Opening for writing and closing is enough to create the empty file.
    blocker.close();
    StartupController controller(options(home.file(QStringLiteral("blocked"))));
    controller.start();
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
    QWidget* shown = controller.shownWindow();
    EXPECT_EQ(shown->objectName(), QStringLiteral("bootError"));
    // The failing step comes before the translations step, yet the title is already in Russian.
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("bootErrorTitle"))->text(), QStringLiteral("Зарво — ошибка запуска"));
    EXPECT_TRUE(shown->findChild<QLabel*>(QStringLiteral("bootErrorText"))->text().contains(QStringLiteral("cannot create folder")));
    // The stack trace shows on the screen and follows the step's error line.
    const QString trace = shown->findChild<QLabel*>(QStringLiteral("bootErrorStack"))->text();
    EXPECT_TRUE(trace.startsWith(QStringLiteral("#0 "))) << trace.toStdString();
    EXPECT_EQ(messages()[1], QStringLiteral("[ERROR]    [bootstrap] [directories] error initializing"));
    ASSERT_GE(console.size(), 3u);
    // Read from `console`, since messages() leaves traces out: entry 0 is the "initializing" line,
    // entry 1 the error and entry 2 the trace.
    EXPECT_EQ(console[2], trace);
}

// The limit only changes what is shown: the start-up runs on behind the error screen and puts the
// app's window in its place when it ends. The 300 ms pause is far beyond the 50 ms limit, so the
// error screen comes first.
TEST_F(BootstrapTest, LateStartupReplacesTheBootErrorScreen) {
    auto o = options(home.path());
    o.startupLimit = 50ms;
    o.beforeFinish = []() -> QCoro::Task<void> {
        auto pause = QCoro::sleepFor(300ms);
        co_await pause;
    };
    StartupController controller(std::move(o));
    controller.start();
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
    EXPECT_EQ(controller.shownWindow()->objectName(), QStringLiteral("bootError"));
    EXPECT_TRUE(controller.shownWindow()->findChild<QLabel*>(QStringLiteral("bootErrorText"))->text().startsWith(
        QStringLiteral("TimeoutException after 50ms")));
    EXPECT_FALSE(controller.shownWindow()->findChild<QLabel*>(QStringLiteral("bootErrorStack"))->text().isEmpty());
    // Asks the controller for its window at each poll, because the error screen seen above is
    // replaced by another widget.
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow()->objectName() == QStringLiteral("app"); }));
}

namespace {
// Both flags are set from inside step coroutines and outlive each test, so a test that reads one
// must clear it first.
bool slowWorkEnded = false;
bool lastStepRan = false;

// Runs a table and hands its result to a test that polls. The outer optional is filled when the
// table has ended; the exception pointer inside it is null when no failure is reported. Container
// and output are plain pointers, so both must outlive the run, while the owner is held through a
// QPointer and may be deleted midway.
QCoro::Task<> runTable(std::vector<StartupStep> steps, state::Container* c, QObject* owner,
                       std::optional<std::exception_ptr>* failure) {
    auto running = runStartupSteps(std::move(steps), *c, QPointer<const QObject>(owner));
    StartupOutcome outcome = co_await running;
    *failure = outcome.failure;
}

QCoro::Task<void> failWith(const char* error) {
    throw std::runtime_error(error);
    // Unreachable, but it makes the function a coroutine: the error is then kept in the task and
    // thrown where the task is awaited, not at the call.
    co_return;
}

// The body for steps that must not run; the flag shows if one did.
QCoro::Task<void> markLastStep(state::Container&) {
    lastStepRan = true;
    co_return;
}
}  // namespace

TEST_F(BootstrapTest, StepTableGoesOnAfterTolerantFailuresAndTimeOutsAndStopsAtAStrictFailure) {
    // No StartupController is made here, so the logger has to be given its console sink by hand.
    log::LoggerController::preInit([this](const QString& line) { console.push_back(line); });
    state::Container container;
    QObject owner;
    slowWorkEnded = lastStepRan = false;
    std::vector<StartupStep> steps{
        StartupStep::tolerant(QStringLiteral("tavrik-core"), [](state::Container&) { return failWith("no core"); }),
        StartupStep::tolerant(
            QStringLiteral("tolvane profile"),
            [](state::Container&) -> QCoro::Task<void> {
                // Far past the limit, so that even a loaded machine sees the limit pass first.
                auto sleeping = QCoro::sleepFor(3s);
                co_await sleeping;
                slowWorkEnded = true;
            },
            20ms),
        StartupStep::strict(QStringLiteral("not due"), markLastStep)
            .onlyWhen([](state::Container&) -> QCoro::Task<bool> { co_return false; }),
        StartupStep::setUp([](state::Container&) -> QCoro::Task<void> { co_return; }),  // no lines
        StartupStep::strict(QStringLiteral("translations"), [](state::Container&) { return failWith("missing texts"); }),
        StartupStep::strict(QStringLiteral("after"), markLastStep),
    };
    std::optional<std::exception_ptr> failure;
    auto task = runTable(std::move(steps), &container, &owner, &failure);
    ASSERT_TRUE(test::waitUntil([&] { return failure.has_value(); }));
    // The reported error is the strict step's; "no core" and the time-out before it were only
    // logged.
    EXPECT_EQ(state::exceptionText(*failure), QStringLiteral("missing texts"));
    EXPECT_FALSE(slowWorkEnded);  // the time limit passed first; the work itself runs on
    EXPECT_FALSE(lastStepRan);
    // Three steps with two lines each. The skipped step, the set-up step and the one after the
    // strict failure have none.
    EXPECT_EQ(messages(), (std::vector<QString>{
                              "[INFO]     [bootstrap] initializing [tavrik-core]",
                              "[ERROR]    [bootstrap] [tavrik-core] error initializing",
                              "[INFO]     [bootstrap] initializing [tolvane profile]",
                              "[ERROR]    [bootstrap] [tolvane profile] error initializing",
                              "[INFO]     [bootstrap] initializing [translations]",
                              "[ERROR]    [bootstrap] [translations] error initializing",
                          }));
    // Shows that a time-out does not cancel the work, and keeps the container and owner alive
    // until the sleeping coroutine has ended.
    ASSERT_TRUE(test::waitUntil([&] { return slowWorkEnded; }));
}

// Deleting the owner ends a table quietly: the step under way finishes, the next one is not
// started and the result is a null exception, not an error.
TEST_F(BootstrapTest, StepTableStopsWhenItsOwnerIsGone) {
    state::Container container;
    auto* owner = new QObject();
    lastStepRan = false;
    std::vector<StartupStep> steps{
        StartupStep::strict(QStringLiteral("slow"),
                            [](state::Container&) -> QCoro::Task<void> {
                                auto sleeping = QCoro::sleepFor(20ms);
                                co_await sleeping;
                            }),
        StartupStep::strict(QStringLiteral("after"), markLastStep),
    };
    std::optional<std::exception_ptr> failure;
    auto task = runTable(std::move(steps), &container, owner, &failure);
    // The event loop has not run since the table was started, so the 20 ms sleep cannot be over
    // and the owner goes while the first step is pending.
    delete owner;
    ASSERT_TRUE(test::waitUntil([&] { return failure.has_value(); }));
    // Filled but null: the run has ended without a failure to report.
    EXPECT_EQ(*failure, nullptr);
    EXPECT_FALSE(lastStepRan);
}

TEST_F(BootstrapTest, ASilentStartWritesBothOfItsLines) {
    {
        // The inner block closes the file, so its bytes are on disk before the start-up reads
        // them.
        QFile file(home.file(QStringLiteral("prefs.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"silent_start": true})");
    }
    // A silent start still reports its window through shownWindow(), so the same wait works here.
    EXPECT_EQ(shownAfterStartUp(options(home.path())), QStringLiteral("app"));
    const auto lines = messages();
    const auto found = std::find(lines.begin(), lines.end(), QStringLiteral("[DEBUG]    [bootstrap] silent start [Enabled]"));
    ASSERT_NE(found, lines.end());
    // The second line is read straight after the first, so the first must not be the last entry.
    ASSERT_NE(found + 1, lines.end());
    EXPECT_EQ(found[1], QStringLiteral("[DEBUG]    [bootstrap] silent start, remain hidden accessible via tray"));
}

TEST_F(BootstrapTest, FirstStartSetsTheEditionDefaultsAndLaterStartsSkipThem) {
    // Does one start on the shared home, checks the settings in its container and yields whether
    // the "tolvane defaults" step ran. The values must be the same both times: set by that step in
    // the first run, read from the stored preferences in the second.
    auto runOnce = [&] {
        // Without this the second run would still find the first run's step line and yield true.
        console.clear();
        auto controller = std::make_unique<StartupController>(options(home.path()));
        controller->start();
        EXPECT_TRUE(test::waitUntil([&] { return controller->shownWindow() != nullptr; }));
        EXPECT_EQ(controller->shownWindow()->objectName(), QStringLiteral("app"));
        state::Container* c = controller->bootstrap()->container();
        EXPECT_EQ(c->read(ConfigOptions::region), Region::ru);
        EXPECT_EQ(c->read(localePreferencesProvider), AppLocale::ru);
        EXPECT_TRUE(c->read(Preferences::introCompleted));
        EXPECT_TRUE(c->read(ConfigOptions::enableTlsFragment));
        const auto lines = messages();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QString& l) { return l.contains(QStringLiteral("initializing [tolvane defaults]")); });
    };
    EXPECT_TRUE(runOnce());
    // The first controller is gone by now; the reset lets the second start set up the logger
    // afresh.
    log::LoggerController::reset();
    EXPECT_FALSE(runOnce());
}

namespace {

// Counts the times a file is written as a whole new one (the store writes a temporary file and
// links it in place of the old), by watching its folder.
class FileReplacements {
public:
    // Events queue up in the kernel from here on, so the object must be made before the start-up
    // it watches, and after any writing by the test that should not count. The folder must already
    // exist.
    FileReplacements(const QString& folder, QString name) : _name(std::move(name)) {
        // Non-blocking, so that count() can read until the queue is empty without hanging.
        _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileReplacements() { ::close(_fd); }
    // Empties the queue and adds to a running total. A second call that still gives 1 therefore
    // means no replacement since the first. Writing into an existing file raises neither watched
    // event and is not counted.
    int count() {
        // The bytes are read in place as inotify_event records, hence the alignment. One read may
        // return several records.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A record without a name has len 0. Comparing names leaves out the temporary file
                // and whatever else appears in the folder.
                if (event->len > 0 && QFile::decodeName(event->name) == _name) ++_count;
                // Records vary in length: a 16-byte header, then the name padded with zero bytes.
                // "prefs.json" takes 10 characters and a zero, padded to 16, so the next record
                // starts 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return _count;
    }

private:
    QString _name;
    int _fd = -1;
    int _count = 0;
};

}  // namespace

// Several steps store preferences in a first start, yet the file must be replaced just once. The
// second start finds each value in place and must not write.
TEST_F(BootstrapTest, AFirstStartWritesThePreferencesFileOnceAndALaterStartThatChangesNothingNever) {
    FileReplacements saves(home.path(), QStringLiteral("prefs.json"));
    EXPECT_EQ(shownAfterStartUp(options(home.path())), QStringLiteral("app"));
    // The helper has destroyed its controller by now, so a write made during tear-down would be
    // counted too.
    EXPECT_EQ(saves.count(), 1);
    // What the migration, the edition's defaults and its enforced setting store, in their order.
    const std::string stored = R"({"preferences_version":1,"region":"ru","locale":"ru","intro_completed":true,)"
                               R"("enable-tls-fragment":true})";
    EXPECT_EQ(storedPreferences(), stored);

    log::LoggerController::reset();
    EXPECT_EQ(shownAfterStartUp(options(home.path())), QStringLiteral("app"));
    // The total since the test began, so still 1 means that the second start added none.
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(storedPreferences(), stored);
}

TEST_F(BootstrapTest, AStartUpThatFailsAfterTheMigrationStillWritesTheMigratedPreferencesOnce) {
    {
        QFile file(home.file(QStringLiteral("prefs.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written by an older release, with the TLS fragment switched off by the user (the start-up
        // stops before the edition switches it on again).
        file.write(R"({"service-mode": "tun", "intro_completed": true, "enable-tls-fragment": false})");
    }
    // A file where the profiles' folder must go: the "profile repository" step fails, after the
    // migration and before the first-start work.
    const QString support = PlatformFolders::under(home.path()).applicationSupport;
    // The blocking file below needs its folder, which a start-up has not yet made in this home.
    ASSERT_TRUE(QDir().mkpath(support));
    {
        QFile blocker(QDir(support).filePath(QStringLiteral("configs")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Made after the test has written prefs.json itself, so only the start-up's saves are counted.
    FileReplacements saves(home.path(), QStringLiteral("prefs.json"));
    EXPECT_EQ(shownAfterStartUp(options(home.path())), QStringLiteral("bootError"));
    EXPECT_EQ(saves.count(), 1);
    // The migration turned "tun" into "vpn" and added its version at the end. The fragment setting
    // is still false and there is no region or locale, as the later steps did not run.
    EXPECT_EQ(storedPreferences(),
              R"({"service-mode":"vpn","intro_completed":true,"enable-tls-fragment":false,"preferences_version":1})");
}

// Fails at the last moment, when the container is already filled, then destroys the controller
// while its error screen is up.
TEST_F(BootstrapTest, FailureAfterThePreferencesStepReleasesEverythingCleanly) {
    auto o = options(home.path());
    o.beforeFinish = []() -> QCoro::Task<void> {
        throw std::runtime_error("late failure");
        co_return;
    };
    {
        StartupController controller(std::move(o));
        controller.start();
        ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
        EXPECT_EQ(controller.shownWindow()->objectName(), QStringLiteral("bootError"));
    }
    // Lets deletions and callbacks queued by the controller's destructor run inside the test,
    // where a use of something already freed would show.
    test::drainEvents();
}

// Replaces only the toast service. The alert and dialog services must stay the widget ones, and
// the dialog service must be the same object as the notifier, not a second one.
TEST_F(BootstrapTest, NoticesShowThroughTheWidgetFormsUnlessTheStartUpIsGivenOthers) {
    auto o = options(home.path());
    auto toasts = std::make_shared<RecordingToastService>();
    // Cast to the base class, the type that the provider hands out.
    o.overrides.push_back(toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)));
    StartupController controller(std::move(o));
    controller.start();
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
    state::Container* c = controller.bootstrap()->container();
    EXPECT_EQ(c->read(toastServiceProvider), toasts);
    EXPECT_NE(std::dynamic_pointer_cast<DialogErrorAlertService>(c->read(errorAlertServiceProvider)), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::DialogNotifier>(c->read(dialogServiceProvider)), c->read(ui::dialogNotifierProvider));
}

// The toast comes once the window is up (before, nothing could show it), in the app's language,
// and never with the entry's own text.
TEST_F(BootstrapTest, ACoreThatCannotBeSetUpIsToldInAnErrorToastOnceTheWindowIsUpAndTheStartUpGoesOn) {
    // No file is ever made at this path, so there is no core library to load.
    const QString missing = home.file(QStringLiteral("libtavrik-core.so"));
    auto o = options(home.path(), missing);
    auto toasts = std::make_shared<RecordingToastService>();
    o.overrides.push_back(toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)));
    StartupController controller(std::move(o));
    controller.start();
    ASSERT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
    EXPECT_EQ(controller.shownWindow()->objectName(), QStringLiteral("app"));
    // A wait of its own, as the toast may come some turns after the window.
    ASSERT_TRUE(test::waitUntil([&] { return !toasts->errors.isEmpty(); }));
    // Takes the expected text from the running app's translations, so the check holds in whichever
    // language it started.
    const auto texts = textLookup(controller.bootstrap()->container()->read(translationsProvider).requireValue());
    for (const QString& told : toasts->errors) EXPECT_EQ(told, texts(QStringLiteral("errors.connectivity.coreNotStarted")));
}

TEST_F(BootstrapTest, DamagedPreferencesAndDatabaseAreKeptAsideAndTheUserIsToldWhereInTheAppsLanguage) {
    // The assertion returns from the function it stands in, so the lambda must return nothing.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto readAll = [](const QString& path) {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // One start-up; yields the notices it showed (title, message).
    const auto start = [&](bool expectNotice) {
        log::LoggerController::reset();
        console.clear();
        auto o = options(home.path());
        auto dialogs = std::make_shared<RecordingDialogService>();
        o.overrides.push_back(dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs)));
        StartupController controller(std::move(o));
        controller.start();
        EXPECT_TRUE(test::waitUntil([&] { return controller.shownWindow() != nullptr; }));
        // The notice comes on a turn after the window.
        if (expectNotice)
            EXPECT_TRUE(test::waitUntil([&] { return !dialogs->oks.empty(); }));
        else
            test::drainEvents();
        return dialogs->oks;
    };
    // Gives a path only for exactly one match. With none or several the string is null, so the
    // caller's isEmpty() check also catches a second copy.
    const auto setAside = [](const QString& folder, const QString& pattern) {
        const QStringList found = QDir(folder).entryList({pattern}, QDir::Files);
        return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
    };

    // Preferences that are not JSON: the first start's defaults (the edition's language) and a notice.
    const QString prefs = home.file(QStringLiteral("prefs.json"));
    // The text still names French, but the notice below must be in Russian: nothing is salvaged
    // from a file that does not parse.
    write(prefs, "{\"locale\": \"fr\", broken");
    auto told = start(true);
    const QString prefsKept = setAside(home.path(), QStringLiteral("prefs.json.corrupt-*"));
    ASSERT_FALSE(prefsKept.isEmpty());
    EXPECT_EQ(readAll(prefsKept), QByteArray("{\"locale\": \"fr\", broken"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, QStringLiteral("Не удалось прочитать сохраненные данные"));
    EXPECT_EQ(told[0].second, QStringLiteral("Не удалось прочитать файл настроек. Поврежденный файл сохранен как %1, "
                                             "и настройки возвращены к значениям по умолчанию.")
                                  .arg(prefsKept));

    // A start with nothing damaged tells nothing.
    EXPECT_TRUE(start(false).empty());

    // A database that is not one: kept with its bytes, a new one in its place, the steps that read
    // it without an error.
    const QString library = PlatformFolders::under(home.path()).library;
    const QString database = QDir(library).filePath(QStringLiteral("db.sqlite"));
    // The starts above may have left SQLite's side files here. Removed, they cannot join the
    // damaged set, where they would match the pattern as further files.
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(database + QLatin1String(suffix));
    // Lacks the header that a SQLite file begins with, so it cannot be opened as a database.
    const QByteArray garbage(8192, 'x');
    write(database, garbage);
    told = start(true);
    const QString dbKept = setAside(library, QStringLiteral("db.sqlite.damaged-*"));
    ASSERT_FALSE(dbKept.isEmpty());
    EXPECT_EQ(readAll(dbKept), garbage);
    // One notice, for the database alone: the preferences were replaced by good ones in the first
    // start.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, QStringLiteral("Не удалось прочитать базу данных приложения. Поврежденный файл сохранен как %1, "
                                             "и приложение запущено с пустой базой.")
                                  .arg(dbKept));
    for (const auto& line : messages()) {
        for (const char* step : {"[active profile] error", "[chain profile extra security] error", "[chain profile unblocker] error"})
            EXPECT_FALSE(line.contains(QLatin1String(step))) << line.toStdString();
    }
    EXPECT_NE(readAll(database), garbage);
}
