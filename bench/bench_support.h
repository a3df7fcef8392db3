#pragma once

// Small pieces the benchmark programs share: spinning the event loop until something holds, a
// free loopback port for a stand-in core of their own, the resident memory, the figures of a page
// (its longest stall up to the settled frame and the process's memory), and the main of a program
// that shows widgets.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zarvo::bench {

// Runs the event loop until `done` holds; false when `timeoutMs` passed first.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60'000, int sliceMs = 5) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// The longest stretch the main thread spent away from the event loop, sampled by a 1 ms timer.
class StallMeter {
public:
    StallMeter() {
        _tick.setInterval(1);
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            _longestNs = std::max(_longestNs, now - _lastNs);
            _lastNs = now;
        });
    }
    void start() {
        _clock.start();
        _lastNs = 0;
        _longestNs = 0;
        _tick.start();
    }
    double longestMs() const { return _longestNs / 1e6; }

private:
    QTimer _tick;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    qint64 _longestNs = 0;
};

// A loopback port that was free a moment ago.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// Puts the median and the worst of `ms` into the benchmark's counters and prints them after
// `what` ("connect to Connected").
inline void reportTimes(benchmark::State& state, std::vector<double> ms, const char* what, const char* unit) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = ms.back();
    std::printf("%s: median %.2f ms, worst %.2f ms over %zu %s\n", what, median, ms.back(), ms.size(), unit);
}

// Resident memory of the process in MiB, from /proc.
inline double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The heap's bytes in use and held free by the allocator, in MiB (0 where unknown).
inline std::pair<double, double> heapMiB() {
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return {double(info.uordblks + info.hblkhd) / 1048576.0, double(info.fordblks) / 1048576.0};
#else
    return {0, 0};
#endif
}

// Counts the paint events of the widgets it is installed on (a view's viewport).
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    long long paints = 0;
};

// Runs the event loop until `done` holds and then until the counted widgets went `quietMs`
// without a paint: the frame the action led to is on screen and no work of it is left. False when
// `timeoutMs` passed first.
inline bool spinUntilSettled(const PaintCounter& painted, const std::function<bool()>& done, int quietMs = 60,
                             int timeoutMs = 60'000) {
    if (!spinUntil(done, timeoutMs)) return false;
    QElapsedTimer quiet;
    quiet.start();
    long long seen = painted.paints;
    return spinUntil([&] {
        if (painted.paints != seen) {
            seen = painted.paints;
            quiet.restart();
        }
        return quiet.elapsed() >= quietMs;
    }, timeoutMs);
}

// The two figures every benchmark of a page or an import reports, under the same names so they compare over
// time: the longest event-loop stall from the action to the settled frame, and the resident memory
// of the whole process at the end of the measured work.
inline void reportPageFigures(benchmark::State& state, double longestStallMs) {
    state.counters["longest_stall_ms"] = longestStallMs;
    state.counters["process_rss_mb"] = residentMiB();
}

// The main of a benchmark program that shows widgets: the offscreen platform and a QApplication.
inline int runWidgetBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zarvo::bench
