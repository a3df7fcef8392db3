#pragma once

#include "core/logger/logger.h"
#include "core/logger/printer.h"
#include "core/state/providers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

class ProviderLogObserver;

// What the start-up may be given from outside: tests redirect folders and ports through
// overrides, use a manual clock, catch console lines and shorten the overall limit.
struct BootstrapOptions {
    std::vector<state::Override> overrides;
    state::Scheduler* scheduler = nullptr;
    log::ConsolePrinter::Sink consoleSink;
    std::chrono::milliseconds startupLimit{25000};
    // Makes the app view; the default is the app's main window.
    std::function<QWidget*(state::Container&)> makeAppView;
    // Runs right before the end of the steps (tests use it to slow the start-up down).
    std::function<QCoro::Task<void>()> beforeFinish;
    // Warnings of the launch from before the log was set up (the single-instance hand-over),
    // written to the log once its file is ready.
    QStringList startWarnings;
};

// One row of the start-up table. A labelled step logs "initializing [label]" when it starts,
// "[label] initialized in Nms" when it ends and "[label] error initializing" when it fails; a step
// without a label is plain set-up work and logs nothing. A strict step's failure ends the start-up; a
// tolerant step's failure is logged and the start-up goes on. A time limit fails the step when it
// passes first (the work itself runs on, so a row's work is a function or a closure that starts a
// coroutine, never a coroutine lambda with captures: the table may be gone before the work ends).
struct StartupStep {
    enum class Policy { strict, tolerant };
    using Work = std::function<QCoro::Task<void>(state::Container&)>;
    using Condition = std::function<QCoro::Task<bool>(state::Container&)>;

    QString label;
    Policy policy = Policy::strict;
    std::optional<std::chrono::milliseconds> limit;
    Work work;
    // The step runs only when this yields true (none: always). Its error ends the start-up.
    Condition when;

    static StartupStep strict(QString label, Work work) {
        return StartupStep{std::move(label), Policy::strict, std::nullopt, std::move(work), nullptr};
    }
    static StartupStep tolerant(QString label, Work work, std::optional<std::chrono::milliseconds> limit = std::nullopt) {
        return StartupStep{std::move(label), Policy::tolerant, limit, std::move(work), nullptr};
    }
    // Set-up work between the steps: no label, no lines; its failure ends the start-up.
    static StartupStep setUp(Work work) { return strict(QString(), std::move(work)); }
    StartupStep onlyWhen(Condition condition) && {
        when = std::move(condition);
        return std::move(*this);
    }
};

// What a run of steps ended with: the failure of the first strict step that failed, or none, and
// the stack trace taken where it was caught.
struct StartupOutcome {
    std::exception_ptr failure;
    QString stackTrace;
};

// The container's overrides of the running app: the production environment, then `given` (a
// test's or benchmark's folders, ports and fakes), then the window manager, the edition's guard,
// the widget notices, the app's sheets, the profiles' reconnector and the edition's places. Of two
// overrides of one entry the earlier wins, so `given` replaces any of the later ones.
std::vector<state::Override> appOverrides(const std::vector<state::Override>& given);

// Runs `steps` in order against `container` and stops at the first strict failure. Stops with no
// failure as soon as `owner` is gone after a step.
QCoro::Task<StartupOutcome> runStartupSteps(std::vector<StartupStep> steps, state::Container& container,
                                            QPointer<const QObject> owner);

// The ordered, timed and logged start-up steps, then the app view.
class Bootstrap : public QObject {
    Q_OBJECT
public:
    explicit Bootstrap(BootstrapOptions options = {}, QObject* parent = nullptr);
    ~Bootstrap() override;

    // Runs every step and mounts the app view; throws when a strict step or a direct action fails.
    QCoro::Task<void> lazyBootstrap();

    state::Container* container() const { return _container.get(); }
    QWidget* appView() const { return _appView; }
    // The stack trace of the failure that ended the start-up; empty until one did.
    const QString& failureStackTrace() const { return _failureStackTrace; }

signals:
    void mounted(QWidget* appView);

private:
    QCoro::Task<StartupOutcome> runSteps();
    // The app's start-up table, in order: later start-up work is a new row here.
    std::vector<StartupStep> steps() const;

    BootstrapOptions _options;
    std::unique_ptr<state::Container> _container;
    std::unique_ptr<ProviderLogObserver> _observer;
    QPointer<QWidget> _appView;
    QElapsedTimer _stopwatch;
    QString _failureStackTrace;
};

// Builds the shown window from the start-up: the app view, or the boot error screen when the
// start-up fails or passes its limit (replaced by the app view if it still completes later).
class StartupController : public QObject {
    Q_OBJECT
public:
    explicit StartupController(BootstrapOptions options, QObject* parent = nullptr);
    void start();
    Bootstrap* bootstrap() const { return _bootstrap; }
    QWidget* shownWindow() const { return _shown; }

signals:
    void windowShown(QWidget* window);

private:
    void show(QWidget* window);

    Bootstrap* _bootstrap;
    std::chrono::milliseconds _limit;
    QPointer<QWidget> _shown;
    bool _bootErrorShown = false;
};

// The process entry: the guarded application, the crash recorder, the start-up and the loop.
int runApplication(int argc, char** argv);

}  // namespace zarvo
