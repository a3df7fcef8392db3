#pragma once

// The app as the user runs it, for the benchmarks of its pages: the real start-up (the app's own
// container with every override the start-up binds, the edition's included) under a temporary
// home, the stand-in core loaded from the benchmark's folder, and the app's window on the
// offscreen platform. Only the folders, the core's port and the edition service's addresses (none:
// nothing is asked outside the machine) are the benchmark's.

#include "bench_support.h"
#include "bootstrap.h"
#include "core/logger/logger_controller.h"
#include "features/app/widget/app_view.h"
#include "support/startup_options.h"
#include "ui/router/router.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zarvo::bench {

class RunningApp {
public:
    // `preferences` is the preferences file's JSON; `prepare` runs on the home folder before the
    // start-up (a benchmark's stored data).
    explicit RunningApp(const QByteArray& preferences = R"({"intro_completed": true, "locale": "en"})",
                        const std::function<void(const QString& home)>& prepare = {}) {
        QFile file(_home.filePath(QStringLiteral("prefs.json")));
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(preferences);
        file.close();
        if (prepare) prepare(_home.path());
        BootstrapOptions options =
            test::startupOptionsUnder(_home.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrik-core.so"));
        options.consoleSink = [](const QString&) {};
        _controller = std::make_unique<StartupController>(std::move(options));
        _controller->start();
        // Shown, and its router started on the first location (a location asked for before that
        // would be replaced by it).
        ok = spinUntil([&] { return app() != nullptr && app()->isVisible() && !app()->router()->location().isEmpty(); }, 60'000);
        if (ok) app()->resize(1100, 760);
    }
    ~RunningApp() {
        // The window goes before the container it shows.
        if (_controller) delete _controller->shownWindow();
        QCoreApplication::processEvents();
        _controller.reset();
        QCoreApplication::processEvents();
        log::LoggerController::reset();
        qInstallMessageHandler(nullptr);
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    App* app() const { return _controller ? qobject_cast<App*>(_controller->shownWindow()) : nullptr; }
    state::Container& container() const { return *_controller->bootstrap()->container(); }
    QString home() const { return _home.path(); }

    // Goes to `location` and waits for its page of type `Page` to be the current one (or inside it).
    template <class Page>
    Page* open(const QString& location) {
        app()->router()->go(location);
        Page* page = nullptr;
        spinUntil([&] {
            QWidget* current = app()->router()->currentPage();
            page = qobject_cast<Page*>(current);
            if (!page && current) page = current->findChild<Page*>();
            return page != nullptr;
        }, 20'000);
        return page;
    }

    bool ok = false;

private:
    QTemporaryDir _home;
    std::unique_ptr<StartupController> _controller;
};

}  // namespace zarvo::bench
