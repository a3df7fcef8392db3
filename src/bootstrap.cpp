#include "bootstrap.h"

#include "boot_error_screen.h"
#include "core/analytics/analytics_controller.h"
#include "core/app_info/app_info.h"
#include "core/db/db_provider.h"
#include "core/dialog/dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger_controller.h"
#include "core/model/environment.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_migration.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/app_links.h"
#include "core/router/single_instance.h"
#include "features/app/widget/app_view.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/connection/notifier/profile_connection.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/log/data/log_path_resolver.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/widget/qt_window_manager.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "core/notification/notice_services.h"
#include "features/tolvane/edition_defaults.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/notifier/tolvane_profile.h"
#include "features/tolvane/widget/edition_places.h"
#include "provider_log_observer.h"
#include "startup_warm_up.h"
#include "tavrikcore/core_interface/core_interface_desktop.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/per_app_proxy/notifier/per_app_proxy_notifier.h"
#include "ui/notice_widgets.h"
#include "ui/theme/color_scheme.h"
#include "utils/detached_task.h"
#include "utils/error_presenter.h"
#include "utils/heap_thresholds.h"
#include "utils/with_timeout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace zarvo {

namespace {

using std::chrono::milliseconds;

// The toolkit's error handler after start-up: critical and fatal messages go to the app's log;
// the rest keep Qt's usual output.
void loggingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        log::Logger::logToolkitError(message);
        return;
    }
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

void loggingTerminateHandler() {
    QString text = QStringLiteral("terminate called");
    if (auto e = std::current_exception()) text = state::exceptionText(e);
    log::Logger::logPlatformError(text);
    std::abort();
}

QString currentExceptionText() { return state::exceptionText(std::current_exception()); }

// ---- the work of the start-up steps ---------------------------------------------------------------

QCoro::Task<void> finished() { co_return; }
QCoro::Task<bool> decided(bool due) { co_return due; }

// Work done at once. (The closures of a table are no coroutines: a step that passed its time limit
// may still run after the table is gone.)
StartupStep::Work now(std::function<void(state::Container&)> fn) {
    return [fn = std::move(fn)](state::Container& c) {
        fn(c);
        return finished();
    };
}

StartupStep::Condition onlyIf(bool (*holds)(state::Container&)) {
    return [holds](state::Container& c) { return decided(holds(c)); };
}

// Loads an asynchronous entry; a failure to load fails the step.
template <const auto& provider>
QCoro::Task<void> loadEntry(state::Container& c) {
    auto loading = state::future(c, provider);
    co_await loading;
}

// Resolves the profile that a chain layer uses.
template <ChainType type>
QCoro::Task<void> loadChainProfile(state::Container& c) {
    auto loading = state::future(c, chainProfileNotifierProvider(type));
    co_await loading;
}

void startFileLogging(state::Container& c, const log::ConsolePrinter::Sink& consoleSink) {
    const LogPathResolver logPaths = c.read(logPathResolverProvider);
    log::LoggerController::init(logPaths.appFile(), consoleSink);
    ZarvoCrash::setLogDirectory(logPaths.directory);
}

QCoro::Task<bool> analyticsEnabled(state::Container& c) {
    auto deciding = state::future(c, analyticsControllerProvider);
    co_return co_await deciding;
}

QCoro::Task<void> enableAnalytics(state::Container& c) {
    auto enabling = c.notifier(analyticsControllerProvider)->enableAnalytics();
    auto enabled = co_await enabling;
    if (!enabled) throw std::runtime_error(enabled.error().toStdString());
}

// The preferences store once the "preferences" step has loaded it, else none.
std::shared_ptr<PreferencesStore> loadedPreferences(state::Container& c) {
    const auto store = c.read(sharedPreferencesProvider);
    return store.hasValue() ? store.requireValue() : nullptr;
}

// From the loaded store to the end of the first-start work, the preferences are changed in memory
// and written once (each write syncs the disk).
void holdPreferenceSaves(state::Container& c) { c.read(sharedPreferencesProvider).requireValue()->holdSaves(); }

// Yields whether the migration left changes to save.
bool migratePreferences(state::Container& c) {
    const auto store = c.read(sharedPreferencesProvider).requireValue();
    if (auto migrated = migratePreferencesAtStartup(*store); !migrated)
        throw std::runtime_error(migrated.error().toStdString());
    return store->hasUnsavedChanges();
}

// Writes what the start-up changed in the preferences, in one save. A failure to save is logged
// and the changes stay in memory for the next save; it ends the start-up only when the migration's
// changes are among them, as a migrated store that cannot be written always did.
void saveStartupPreferences(state::Container& c, bool migrationUnsaved) {
    const auto store = loadedPreferences(c);
    if (!store || !store->savesHeld()) return;
    const auto saved = store->saveHeld();
    if (saved) return;
    log::Logger::bootstrap().error(QStringLiteral("preferences cannot be saved"), saved.error());
    if (migrationUnsaved) throw std::runtime_error(saved.error().toStdString());
}

// Tells the user, in one notice in the app's language, which damaged files were set aside on the
// way (the preferences, the database) and where they are kept.
void tellAboutSetAsideFiles(state::Container& c) {
    try {
        const auto loaded = c.read(translationsProvider);
        if (!loaded.hasValue()) return;
        const auto& storage = loaded.requireValue()->errors().storage();
        QStringList told;
        if (const auto store = loadedPreferences(c); store && store->setAsidePath())
            told << storage.preferences(*store->setAsidePath());
        if (const auto& moved = c.read(dbProvider)->setAsidePath()) told << storage.database(*moved);
        if (told.isEmpty()) return;
        startDetached(c.read(dialogServiceProvider)->showOk(storage.title(), told.join(QStringLiteral("\n\n"))));
    } catch (...) {
        log::Logger::bootstrap().warning(QStringLiteral("failed to show notification"), std::current_exception());
    }
}

// The silent-start lines. The window itself stays hidden (reachable from the tray) when it is set up.
void logSilentStart(state::Container& c) {
    const log::Logger& logger = log::Logger::bootstrap();
    const bool silent = c.read(Preferences::silentStart);
    logger.debug(QStringLiteral("silent start [") + (silent ? QStringLiteral("Enabled") : QStringLiteral("Disabled")) +
                 QStringLiteral("]"));
    if (silent) logger.debug(QStringLiteral("silent start, remain hidden accessible via tray"));
}

// Tells the user, in the app's language, why the core could not be set up during the start-up.
void tellAboutCoreSetupFailure(state::Container& c) {
    try {
        const auto failure = c.read(tavrikCoreServiceProvider)->setupFailure();
        const auto loaded = c.read(translationsProvider);
        if (!failure || !loaded.hasValue()) return;
        c.read(toastServiceProvider)->showErrorToast(failure->notice(textLookup(loaded.requireValue())));
    } catch (...) {
        log::Logger::bootstrap().warning(QStringLiteral("failed to show notification"), std::current_exception());
    }
}

void prepareLogFiles(state::Container& c) { c.read(logPathResolverProvider).prepareFiles(); }

void logAppInfo(state::Container& c, const QStringList& startWarnings) {
    log::Logger::bootstrap().info(c.read(appInfoProvider).requireValue().format());
    for (const QString& warning : startWarnings) log::Logger::bootstrap().warning(warning);
}

// The core service's set-up; the start-up goes on after a failure, which is told once the window
// is up (no window can show it yet), and again by every action it blocks.
QCoro::Task<void> setUpCore(state::Container& c) {
    // Read before waiting: the container may be gone when the set-up ends.
    auto service = c.read(tavrikCoreServiceProvider);
    auto setup = service->init();
    co_await setup;
}

// The edition's profile: adopted or paired key, the first address that answers, the profile fetched
// and made active. Past its time limit it runs on by itself.
QCoro::Task<void> ensureEditionProfile(state::Container& c) {
    auto ensuring = ensureTolvaneProfile(c);
    co_await ensuring;
}

}  // namespace

Bootstrap::Bootstrap(BootstrapOptions options, QObject* parent) : QObject(parent), _options(std::move(options)) {}

Bootstrap::~Bootstrap() {
    if (_container && _observer) _container->removeObserver(_observer.get());
}

QCoro::Task<void> Bootstrap::lazyBootstrap() {
    QPointer<Bootstrap> self(this);
    auto running = runSteps();
    StartupOutcome outcome = co_await running;
    if (!outcome.failure) co_return;
    if (self) self->_failureStackTrace = outcome.stackTrace;
    std::rethrow_exception(outcome.failure);
}

QCoro::Task<StartupOutcome> Bootstrap::runSteps() {
    std::exception_ptr failure;
    try {
        QPointer<Bootstrap> self(this);
        const log::Logger& logger = log::Logger::bootstrap();

        // Console logging, then our own error handlers, under the crash recorder's (which record
        // fatal messages and terminations, then pass them on).
        log::LoggerController::preInit(_options.consoleSink);
        qInstallMessageHandler(loggingMessageHandler);
        std::set_terminate(loggingTerminateHandler);
        ZarvoCrash::reinstallHooks();

        // The container, with the production environment and, unless given, the widget notices.
        _stopwatch.start();
        std::vector<state::Override> overrides = appOverrides(_options.overrides);
        _container = std::make_unique<state::Container>(std::move(overrides), _options.scheduler);

        auto running = runStartupSteps(steps(), *_container, QPointer<const QObject>(this));
        StartupOutcome outcome = co_await running;
        if (!self) co_return outcome;
        if (outcome.failure) {
            // A start-up that stopped early still writes the preferences it changed.
            saveStartupPreferences(*_container, /*migrationUnsaved=*/false);
            co_return outcome;
        }

        logger.info(QStringLiteral("bootstrap took [") + QString::number(_stopwatch.elapsed()) + QStringLiteral("ms]"));

        // Mount the app view under the container, traced by the provider observer.
        _observer = std::make_unique<ProviderLogObserver>();
        _container->addObserver(_observer.get());
        _appView = _options.makeAppView ? _options.makeAppView(*_container) : new App(*_container, []() {
            App::Options options;
            options.updateAlert = true;
            return options;
        }());
        emit mounted(_appView);
        // Once the window is up.
        QTimer::singleShot(0, _appView, [self] {
            if (!self || !self->_container) return;
            tellAboutSetAsideFiles(*self->_container);
            tellAboutCoreSetupFailure(*self->_container);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    StartupOutcome outcome{failure, failure ? ZarvoCrash::stackTrace() : QString()};
    co_return outcome;
}

std::vector<StartupStep> Bootstrap::steps() const {
    using Step = StartupStep;
    // Whether the migration's changes are still to be saved.
    auto migrationUnsaved = std::make_shared<bool>(false);
    std::vector<StartupStep> table{
        Step::strict(QStringLiteral("directories"), loadEntry<appDirectoriesProvider>),
        Step::setUp(now([sink = _options.consoleSink](state::Container& c) { startFileLogging(c, sink); })),
        Step::strict(QStringLiteral("app info"), loadEntry<appInfoProvider>),
        Step::strict(QStringLiteral("preferences"), loadEntry<sharedPreferencesProvider>),
        Step::setUp(now(holdPreferenceSaves)),
        // Error reporting, when the user left it on (the decision is made before the migration).
        Step::strict(QStringLiteral("analytics"), enableAnalytics).onlyWhen(analyticsEnabled),
        Step::strict(QStringLiteral("preferences migration"),
                     now([migrationUnsaved](state::Container& c) { *migrationUnsaved = migratePreferences(c); })),
        Step::setUp(now(logSilentStart)),
        // Tolerant: a login-item switch that cannot be read must not keep the app from starting.
        Step::tolerant(QStringLiteral("auto start service"), loadEntry<autoStartNotifierProvider>),
        Step::strict(QStringLiteral("logs repository"), now(prepareLogFiles)),
        Step::strict(QStringLiteral("logger controller"), now([](state::Container&) { log::LoggerController::postInit(); })),
        Step::setUp(now([warnings = _options.startWarnings](state::Container& c) { logAppInfo(c, warnings); })),
        Step::strict(QStringLiteral("profile repository"), loadEntry<profileRepositoryProvider>),
        Step::tolerant(QStringLiteral("tavrik-core"), setUpCore),
        Step::tolerant(QStringLiteral("tolvane defaults"), now(applyEditionDefaults)).onlyWhen(onlyIf(editionDefaultsDue)),
        Step::tolerant(QStringLiteral("tolvane tls fragment"), now(enforceEditionSettings)),
        Step::setUp(now([migrationUnsaved](state::Container& c) { saveStartupPreferences(c, *migrationUnsaved); })),
        Step::tolerant(QStringLiteral("tolvane profile"), ensureEditionProfile, milliseconds(12000)),
        Step::strict(QStringLiteral("translations"), loadEntry<translationsProvider>),
        Step::tolerant(QStringLiteral("active profile"), loadEntry<activeProfileProvider>, milliseconds(1000)),
        // Tolerant: a profile that cannot be looked up must not keep the app from starting.
        Step::tolerant(QStringLiteral("chain profile extra security"), loadChainProfile<ChainType::extraSecurity>),
        Step::tolerant(QStringLiteral("chain profile unblocker"), loadChainProfile<ChainType::unblocker>),
        Step::setUp(now(keepActiveProxyFollowed)),
        // The automatic per-app list, fetched again in the background once its interval has passed.
        Step::tolerant(QStringLiteral("per-app auto selection"), now(startAutoSelectionRefresh)),
    };
    if (_options.beforeFinish)
        table.push_back(Step::strict(QStringLiteral("late work"),
                                     [hook = _options.beforeFinish](state::Container&) { return hook(); }));
    return table;
}

namespace {

// The lines of a labelled step (plain functions: a coroutine body keeps no temporaries of its own).
void logStepStart(const QString& label) {
    log::Logger::bootstrap().info(QStringLiteral("initializing [") + label + QStringLiteral("]"));
}

void logStepEnd(const QString& label, const StartupOutcome& outcome, qint64 elapsedMs) {
    const log::Logger& logger = log::Logger::bootstrap();
    if (outcome.failure)
        logger.error(QStringLiteral("[") + label + QStringLiteral("] error initializing"), outcome.failure,
                     outcome.stackTrace);
    else
        logger.debug(QStringLiteral("[") + label + QStringLiteral("] initialized in ") + QString::number(elapsedMs) +
                     QStringLiteral("ms"));
}

// One step: its log lines around its work, under its time limit; yields the error it ended with.
QCoro::Task<StartupOutcome> runStartupStep(StartupStep step, state::Container& container) {
    const bool logged = !step.label.isEmpty();
    QElapsedTimer stopwatch;
    stopwatch.start();
    if (logged) logStepStart(step.label);
    StartupOutcome outcome;
    try {
        QCoro::Task<void> task = step.work(container);
        if (step.limit) {
            auto limited = withTimeout(std::move(task), *step.limit);
            co_await limited;
        } else {
            co_await task;
        }
    } catch (...) {
        outcome.failure = std::current_exception();
        outcome.stackTrace = ZarvoCrash::stackTrace();
    }
    if (logged) logStepEnd(step.label, outcome, stopwatch.elapsed());
    co_return outcome;
}

}  // namespace

std::vector<state::Override> appOverrides(const std::vector<state::Override>& given) {
    std::vector<state::Override> overrides{environmentProvider.overrideWithValue(Environment::prod)};
    for (const auto& o : given) overrides.push_back(o);
    overrides.push_back(windowManagerProvider.overrideWithValue(std::make_shared<QtWindowManager>()));
    // The edition's guard against other VPNs, asked before every start of the core.
    overrides.push_back(foreignVpnGuardProvider.overrideWith(
        [](state::Ref& ref) -> std::shared_ptr<ForeignVpnGuard> { return ref.read(zarvoVpnGuardProvider); }));
    for (const auto& o : noticeWidgetOverrides()) overrides.push_back(o);
    for (const auto& o : overlayFeatureOverrides()) overrides.push_back(o);
    // The profiles' reconnect and abort, through the connection.
    overrides.push_back(profileReconnectorOverride());
    // The edition's parts of the pages and its crash recorder for the connection.
    for (const auto& o : editionOverrides()) overrides.push_back(o);
    return overrides;
}

QCoro::Task<StartupOutcome> runStartupSteps(std::vector<StartupStep> steps, state::Container& container,
                                            QPointer<const QObject> owner) {
    const StartupOutcome stopped;
    for (const StartupStep& step : steps) {
        if (step.when) {
            auto deciding = step.when(container);
            const bool due = co_await deciding;
            if (!owner) co_return stopped;
            if (!due) continue;
        }
        auto running = runStartupStep(step, container);
        StartupOutcome outcome = co_await running;
        if (!owner) co_return stopped;
        if (outcome.failure && step.policy == StartupStep::Policy::strict) co_return outcome;
    }
    co_return stopped;
}

namespace {

// The time since the application was made, for the first frame's log line.
QElapsedTimer& startClock() {
    static QElapsedTimer clock;
    return clock;
}

// Logs once how long after the start the first frame of `window` was painted: the moment the user
// sees the app. With `widgetName`, waits instead for the first frame in which the window's widget of
// that name was painted (the first page the user sees, which the router shows after its first frame).
// Watches the application's paints until then, and goes with the window.
class FirstFrameLog : public QObject {
public:
    FirstFrameLog(QWidget* window, QString what, QString widgetName = {})
        : QObject(window), _window(window), _what(std::move(what)), _widgetName(std::move(widgetName)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (_seen || event->type() != QEvent::Paint || !receiver->isWidgetType() ||
            static_cast<QWidget*>(receiver)->window() != _window ||
            (!_widgetName.isEmpty() && receiver->objectName() != _widgetName))
            return false;
        _seen = true;
        qApp->removeEventFilter(this);
        // Runs once this frame has been painted and flushed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const qint64 ms = startClock().elapsed();
                log::Logger::bootstrap().info(QStringLiteral("first frame of the ") + _what +
                                              QStringLiteral(" painted after [") + QString::number(ms) +
                                              QStringLiteral("ms]"));
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* _window;
    QString _what;
    QString _widgetName;
    bool _seen = false;
};

}  // namespace

StartupController::StartupController(BootstrapOptions options, QObject* parent)
    : QObject(parent), _limit(options.startupLimit) {
    // Started with the application; a start-up run without it (embedded) counts from here.
    if (!startClock().isValid()) startClock().start();
    _bootstrap = new Bootstrap(std::move(options), this);
    connect(_bootstrap, &Bootstrap::mounted, this, [this](QWidget* view) { show(view); });
}

void StartupController::start() {
    // The runner takes what it needs by value; the controller may die first.
    auto run = [](QPointer<StartupController> self, Bootstrap* bootstrap, milliseconds limit) -> QCoro::Task<> {
        QString error;
        QString stackTrace;
        try {
            auto limited = withTimeout(bootstrap->lazyBootstrap(), limit);
            co_await limited;
            co_return;
        } catch (...) {
            error = currentExceptionText();
            stackTrace = ZarvoCrash::stackTrace();
        }
        if (!self || (self->_shown && self->_shown->objectName() != QStringLiteral("bootError") && !self->_bootErrorShown))
            co_return;
        // The trace of where the failing step was caught; for a time-out, where the wait ended.
        if (!bootstrap->failureStackTrace().isEmpty()) stackTrace = bootstrap->failureStackTrace();
        // A start-up that completes later still mounts the app view over this screen.
        self->_bootErrorShown = true;
        self->show(new BootErrorScreen(error, stackTrace));
    };
    startDetached(run(QPointer<StartupController>(this), _bootstrap, _limit));
}

void StartupController::show(QWidget* window) {
    if (_shown && _shown != window) {
        _shown->close();
        _shown->deleteLater();
    }
    _shown = window;
    if (window->objectName() != QStringLiteral("bootError")) {
        new FirstFrameLog(window, QStringLiteral("main window"));
        new FirstFrameLog(window, QStringLiteral("home page"), QStringLiteral("homePage"));
    }
    // The desktop window restores and shows itself (or stays hidden on a silent start).
    if (!window->property("showsItself").toBool()) window->show();
    emit windowShown(window);
}

// Hands errors that escape an event handler to the crash recorder.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ZarvoCrash::onUncaught(std::current_exception(), ZarvoCrash::stackTrace());
            return false;
        }
    }
};

int runApplication(int argc, char** argv) {
    startClock().start();
    // Before any thread starts allocating.
    fixHeapThresholds();
    // Begun before the toolkit so that the font configuration is read while it starts; ends last.
    StartupWarmUp warmUp;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationVersion(QStringLiteral(ZARVO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    try {
        // One app per user: a later process hands its link to the running one and ends.
        const QString link = linkFromArguments(QApplication::arguments());
        const QString instance = SingleInstanceChannel::serverName(qEnvironmentVariable("ZARVO_INSTANCE"));
        // Written once the log is set up.
        QStringList startWarnings;
        switch (SingleInstanceChannel::handOver(instance, link)) {
        case SingleInstanceChannel::HandOver::delivered: return 0;
        case SingleInstanceChannel::HandOver::foreignListener:
            // Another user's program took the name: it gets nothing, and this process starts as the app.
            startWarnings << QStringLiteral("the single-instance socket is held by another user; starting without handing over");
            break;
        case SingleInstanceChannel::HandOver::nobodyListens: break;
        }
        warmUp.startCore(CoreInterfaceDesktop::defaultLibraryPath());

        // The crash recorder also takes the errors of work that nobody awaits.
        ZarvoCrash::install(PlatformFolders::fromSystem().applicationSupport);

        // The launch splash stays until the first window replaces it.
        QPixmap picture(360, 200);
        picture.fill(QColor::fromRgba(ui::fixedColours::bootBackground));
        {
            QPainter painter(&picture);
            painter.setPen(QColor::fromRgba(ui::fixedColours::bootTitle));
            QFont font = painter.font();
            font.setPointSize(28);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Zarvo"));
        }
        auto* splash = new QSplashScreen(picture);
        splash->show();

        // The link of this process, then those of later ones.
        auto links = std::make_shared<AppLinks>();
        links->deliver(link);
        SingleInstanceChannel channel(instance);
        if (!channel.listen()) startWarnings << QStringLiteral("links of later processes cannot be received");
        QObject::connect(&channel, &SingleInstanceChannel::linkReceived, links.get(), &AppLinks::deliver);

        BootstrapOptions options;
        options.startWarnings = std::move(startWarnings);
        options.overrides.push_back(appLinksSourceProvider.overrideWithValue(links));
        StartupController controller(std::move(options));
        QObject::connect(&controller, &StartupController::windowShown, splash, [splash](QWidget*) {
            splash->close();
            splash->deleteLater();
        });
        QObject::connect(&channel, &SingleInstanceChannel::activationRequested, &controller, [&controller] {
            if (QWidget* window = controller.shownWindow()) {
                window->showNormal();
                window->raise();
                window->activateWindow();
            }
        });
        controller.start();
        return app.exec();
    } catch (...) {
        ZarvoCrash::onUncaught(std::current_exception(), ZarvoCrash::stackTrace());
        return 1;
    }
}

}  // namespace zarvo
