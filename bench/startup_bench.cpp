// Start-up: the app's own steps up to its shown window, next to an empty Qt Widgets window shown
// the same way (the floor). Each run starts in a fresh temporary home with the stand-in core on its
// own loopback port. Prints the ratio and the resident memory after the runs.

#include "bootstrap.h"

#include "core/logger/logger_controller.h"
#include "support/startup_options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zarvo;

namespace {

// With `plainView`, the start-up mounts a bare widget in place of the app view.
double startAppMs(bool plainView = false) {
    test::TempHome home;
    BootstrapOptions o = test::startupOptionsUnder(home.path());
    o.consoleSink = [](const QString&) {};
    if (plainView)
        o.makeAppView = [](state::Container&) {
            auto* view = new QWidget();
            view->resize(868, 668);
            return view;
        };
    QElapsedTimer timer;
    timer.start();
    StartupController controller(std::move(o));
    controller.start();
    test::waitUntil([&] { return controller.shownWindow() != nullptr; });
    QCoreApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    delete controller.shownWindow();  // the window goes before the container it shows
    log::LoggerController::reset();
    return ms;
}

double startEmptyWindowMs() {
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(900, 640);
    window.show();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

void BM_StartupToShownWindow(benchmark::State& state) {
    double app = 0, plain = 0, floor = 0;
    for (auto _ : state) {
        app += startAppMs();
        plain += startAppMs(true);
        floor += startEmptyWindowMs();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["app_ms"] = app / n;
    // The start-up with a bare widget in place of the app view, and what the app view adds.
    state.counters["plain_view_ms"] = plain / n;
    state.counters["app_view_cost_ms"] = (app - plain) / n;
    state.counters["empty_window_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? app / floor : 0;
    state.counters["resident_mb"] = residentKb() / 1024.0;
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
