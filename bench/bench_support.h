#pragma once

// Small pieces the benchmark programs share: spinning the event loop until something holds, and
// a free loopback port for a stand-in core of their own.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

}  // namespace zarvo::bench
