#include "bootstrap.h"

#include "boot_error_screen.h"
#include "core/analytics/analytics_controller.h"
#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger_controller.h"
#include "core/model/environment.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_migration.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/app/widget/app_view.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "features/log/data/log_path_resolver.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "core/notification/notice_services.h"
#include "provider_log_observer.h"
#include "ui/notice_widgets.h"
#include "utils/detached_task.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>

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

// An error toast; one that cannot be shown is logged, and the start-up goes on.
void showErrorToast(state::Container& c, const QString& text) {
    try {
        c.read(toastServiceProvider)->showErrorToast(text);
    } catch (...) {
        log::Logger::bootstrap().warning(QStringLiteral("failed to show notification"), std::current_exception());
    }
}

}  // namespace

Bootstrap::Bootstrap(BootstrapOptions options, QObject* parent) : QObject(parent), _options(std::move(options)) {}

Bootstrap::~Bootstrap() {
    if (_container && _observer) _container->removeObserver(_observer.get());
}

QCoro::Task<void> Bootstrap::lazyBootstrap() {
    auto steps = runSteps();
    Outcome outcome = co_await steps;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
}

QCoro::Task<Bootstrap::Outcome> Bootstrap::runSteps() {
    std::exception_ptr failure;
    try {
        QPointer<Bootstrap> self(this);
        const log::Logger& logger = log::Logger::bootstrap();

        // Console logging, then our own error handlers in place of the crash recorder's.
        log::LoggerController::preInit(_options.consoleSink);
        qInstallMessageHandler(loggingMessageHandler);
        std::set_terminate(loggingTerminateHandler);

        // The container, with the production environment and, unless given, the widget notices.
        _stopwatch.start();
        std::vector<state::Override> overrides{environmentProvider.overrideWithValue(Environment::prod)};
        for (const auto& o : _options.overrides) overrides.push_back(o);
        for (const auto& o : noticeWidgetOverrides()) overrides.push_back(o);
        _container = std::make_unique<state::Container>(std::move(overrides), _options.scheduler);
        state::Container* c = _container.get();

        auto directoriesTask = runStep<AppDirectories>(
            QStringLiteral("directories"), [c] { return state::future(*c, appDirectoriesProvider); });
        auto directories = co_await directoriesTask;
        if (!self || directories.error) co_return Outcome{directories.error};

        // File logging.
        const LogPathResolver logPaths = c->read(logPathResolverProvider);
        log::LoggerController::init(logPaths.appFile(), _options.consoleSink);
        ZarvoCrash::setLogDirectory(logPaths.directory);

        auto appInfoTask = runStep<AppInfoEntity>(QStringLiteral("app info"),
                                                        [c] { return state::future(*c, appInfoProvider); });
        auto appInfo = co_await appInfoTask;
        if (!self || appInfo.error) co_return Outcome{appInfo.error};

        auto preferencesTask = runStep<std::shared_ptr<PreferencesStore>>(
            QStringLiteral("preferences"), [c] { return state::future(*c, sharedPreferencesProvider); });
        auto preferences = co_await preferencesTask;
        if (!self || preferences.error) co_return Outcome{preferences.error};

        // Error reporting, when the user left it on (the decision is made before the migration).
        auto analyticsStateTask = state::future(*c, analyticsControllerProvider);
        const bool analyticsEnabled = co_await analyticsStateTask;
        if (!self) co_return Outcome{};
        if (analyticsEnabled) {
            auto analyticsTask = runStep<void>(QStringLiteral("analytics"), [c]() -> QCoro::Task<void> {
                auto enabling = c->notifier(analyticsControllerProvider)->enableAnalytics();
                auto enabled = co_await enabling;
                if (!enabled) throw std::runtime_error(enabled.error().toStdString());
            });
            auto analytics = co_await analyticsTask;
            if (!self || analytics.error) co_return Outcome{analytics.error};
        }

        auto migrationTask = runStep<void>(QStringLiteral("preferences migration"), [c]() -> QCoro::Task<void> {
            const auto store = c->read(sharedPreferencesProvider).requireValue();
            if (auto migrated = migratePreferencesAtStartup(*store); !migrated)
                throw std::runtime_error(migrated.error().toStdString());
            co_return;
        });
        auto migration = co_await migrationTask;
        if (!self || migration.error) co_return Outcome{migration.error};

        auto logFilesTask = runStep<void>(QStringLiteral("logs repository"), [logPaths]() -> QCoro::Task<void> {
            logPaths.prepareFiles();
            co_return;
        });
        auto logFiles = co_await logFilesTask;
        if (!self || logFiles.error) co_return Outcome{logFiles.error};

        auto loggerStepTask = runStep<void>(QStringLiteral("logger controller"), []() -> QCoro::Task<void> {
            log::LoggerController::postInit();
            co_return;
        });
        auto loggerStep = co_await loggerStepTask;
        if (!self || loggerStep.error) co_return Outcome{loggerStep.error};

        logger.info(appInfo.value->format());

        auto repositoryTask = runStep<std::shared_ptr<ProfileRepository>>(
            QStringLiteral("profile repository"), [c] { return state::future(*c, profileRepositoryProvider); });
        auto repository = co_await repositoryTask;
        if (!self || repository.error) co_return Outcome{repository.error};

        auto coreTask = safeInit<void>(QStringLiteral("tavrik-core"), [c]() -> QCoro::Task<void> {
            auto service = c->read(tavrikCoreServiceProvider);
            auto setup = service->init();
            const auto outcome = co_await setup;
            if (!outcome) showErrorToast(*c, outcome.error());
        });
        co_await coreTask;
        if (!self) co_return Outcome{};

        if (!c->read(Preferences::introCompleted)) {
            auto defaults = safeInit<void>(QStringLiteral("tolvane defaults"), [c]() -> QCoro::Task<void> {
                c->notifier(ConfigOptions::region)->update(Region::ru);
                c->notifier(ConfigOptions::directDnsAddress)->reset();
                c->notifier(localePreferencesProvider)->changeLocale(AppLocale::ru);
                c->notifier(Preferences::introCompleted)->update(true);
                co_return;
            });
            co_await defaults;
            if (!self) co_return Outcome{};
        }

        auto tlsFragment = safeInit<void>(QStringLiteral("tolvane tls fragment"), [c]() -> QCoro::Task<void> {
            c->notifier(ConfigOptions::enableTlsFragment)->update(true);
            co_return;
        });
        co_await tlsFragment;
        if (!self) co_return Outcome{};

        auto translationsTask = runStep<std::shared_ptr<const Translations>>(
            QStringLiteral("translations"), [c] { return state::future(*c, translationsProvider); });
        auto translations = co_await translationsTask;
        if (!self || translations.error) co_return Outcome{translations.error};

        auto activeTask = safeInit<std::optional<ProfileEntity>>(
            QStringLiteral("active profile"), [c] { return state::future(*c, activeProfileProvider); },
            std::chrono::milliseconds(1000));
        co_await activeTask;
        if (!self) co_return Outcome{};

        if (_options.beforeFinish) {
            auto hook = _options.beforeFinish;
            auto lateTask = runStep<void>(QStringLiteral("late work"), hook);
            auto late = co_await lateTask;
            if (!self || late.error) co_return Outcome{late.error};
        }

        logger.info(QStringLiteral("bootstrap took [") + QString::number(_stopwatch.elapsed()) + QStringLiteral("ms]"));

        // Mount the app view under the container, traced by the provider observer.
        _observer = std::make_unique<ProviderLogObserver>();
        c->addObserver(_observer.get());
        _appView = _options.makeAppView ? _options.makeAppView(*c) : new App(*c);
        emit mounted(_appView);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Outcome{failure};
}

StartupController::StartupController(BootstrapOptions options, QObject* parent)
    : QObject(parent), _limit(options.startupLimit) {
    _bootstrap = new Bootstrap(std::move(options), this);
    connect(_bootstrap, &Bootstrap::mounted, this, [this](QWidget* view) { show(view); });
}

void StartupController::start() {
    // The runner takes what it needs by value; the controller may die first.
    auto run = [](QPointer<StartupController> self, Bootstrap* bootstrap, milliseconds limit) -> QCoro::Task<> {
        QString error;
        try {
            auto limited = withTimeout(bootstrap->lazyBootstrap(), limit);
            co_await limited;
            co_return;
        } catch (...) {
            error = currentExceptionText();
        }
        if (!self || (self->_shown && self->_shown->objectName() != QStringLiteral("bootError") && !self->_bootErrorShown))
            co_return;
        // A start-up that completes later still mounts the app view over this screen.
        self->_bootErrorShown = true;
        self->show(new BootErrorScreen(error, QString()));
    };
    startDetached(run(QPointer<StartupController>(this), _bootstrap, _limit));
}

void StartupController::show(QWidget* window) {
    if (_shown && _shown != window) {
        _shown->close();
        _shown->deleteLater();
    }
    _shown = window;
    window->show();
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
            ZarvoCrash::onZoneError(currentExceptionText(), QString());
            return false;
        }
    }
};

int runApplication(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationVersion(QStringLiteral(ZARVO_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);
    try {
        ZarvoCrash::install(PlatformFolders::fromSystem().applicationSupport);
        // Work that nobody awaits reports its exceptions like an event handler does.
        setDetachedErrorHandler([](std::exception_ptr error) {
            ZarvoCrash::onZoneError(state::exceptionText(error), QString());
        });

        // The launch splash stays until the first window replaces it.
        QPixmap picture(360, 200);
        picture.fill(QColor(0x12, 0x12, 0x12));
        {
            QPainter painter(&picture);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPointSize(28);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Zarvo"));
        }
        auto* splash = new QSplashScreen(picture);
        splash->show();

        StartupController controller(BootstrapOptions{});
        QObject::connect(&controller, &StartupController::windowShown, splash, [splash](QWidget*) {
            splash->close();
            splash->deleteLater();
        });
        controller.start();
        return app.exec();
    } catch (...) {
        ZarvoCrash::onZoneError(currentExceptionText(), QString());
        return 1;
    }
}

}  // namespace zarvo
