#pragma once

#include "core/logger/logger.h"
#include "core/logger/printer.h"
#include "core/state/providers.h"
#include "utils/with_timeout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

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
};

// The outcome of one start-up step: its value, or the error it ended with.
template <class T>
struct StepResult {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
};

// The ordered, timed and logged start-up steps, then the app view.
class Bootstrap : public QObject {
    Q_OBJECT
public:
    explicit Bootstrap(BootstrapOptions options = {}, QObject* parent = nullptr);
    ~Bootstrap() override;

    // Runs every step and mounts the app view; throws when a strict step or a direct action fails.
    QCoro::Task<void> lazyBootstrap();

    // One strict step: logs "initializing [label]", runs `work` (for at most `timeout`), logs
    // "[label] initialized in Nms" or "[label] error initializing" and passes the error on.
    template <class T>
    QCoro::Task<T> init(QString label, std::function<QCoro::Task<T>()> work,
                        std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // One step that hands its failure back as a value (logged like `init`).
    template <class T>
    QCoro::Task<StepResult<T>> runStep(QString label, std::function<QCoro::Task<T>()> work,
                                       std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // One tolerant step: like `init`, but a failure yields nothing.
    template <class T>
    QCoro::Task<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>> safeInit(
        QString label, std::function<QCoro::Task<T>()> work, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    state::Container* container() const { return _container.get(); }
    QWidget* appView() const { return _appView; }

signals:
    void mounted(QWidget* appView);

private:
    struct Outcome {
        std::exception_ptr failure;
    };
    QCoro::Task<Outcome> runSteps();

    BootstrapOptions _options;
    std::unique_ptr<state::Container> _container;
    std::unique_ptr<ProviderLogObserver> _observer;
    QPointer<QWidget> _appView;
    QElapsedTimer _stopwatch;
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

// ---- template members ---------------------------------------------------------------------------

template <class T>
QCoro::Task<StepResult<T>> Bootstrap::runStep(QString label, std::function<QCoro::Task<T>()> work,
                                              std::optional<std::chrono::milliseconds> timeout) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    const log::Logger& logger = log::Logger::bootstrap();
    logger.info(QStringLiteral("initializing [") + label + QStringLiteral("]"));
    StepResult<T> result;
    try {
        QCoro::Task<T> task = work();
        if constexpr (std::is_void_v<T>) {
            if (timeout) {
                auto limited = withTimeout(std::move(task), *timeout);
                co_await limited;
            } else {
                co_await task;
            }
            result.value.emplace();
        } else {
            if (timeout) {
                auto limited = withTimeout(std::move(task), *timeout);
                result.value.emplace(co_await limited);
            } else {
                result.value.emplace(co_await task);
            }
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    if (result.error)
        logger.error(QStringLiteral("[") + label + QStringLiteral("] error initializing"), result.error);
    else
        logger.debug(QStringLiteral("[") + label + QStringLiteral("] initialized in ") +
                     QString::number(stopwatch.elapsed()) + QStringLiteral("ms"));
    co_return result;
}

template <class T>
QCoro::Task<T> Bootstrap::init(QString label, std::function<QCoro::Task<T>()> work,
                               std::optional<std::chrono::milliseconds> timeout) {
    auto step = runStep<T>(std::move(label), std::move(work), timeout);
    StepResult<T> result = co_await step;
    if (result.error) std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*result.value);
}

template <class T>
QCoro::Task<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>> Bootstrap::safeInit(
    QString label, std::function<QCoro::Task<T>()> work, std::optional<std::chrono::milliseconds> timeout) {
    auto step = runStep<T>(std::move(label), std::move(work), timeout);
    StepResult<T> result = co_await step;
    if (result.error) co_return std::nullopt;  // already logged
    if constexpr (std::is_void_v<T>)
        co_return true;
    else
        co_return std::move(*result.value);
}

}  // namespace zarvo
