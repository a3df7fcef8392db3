// The core's log stream through the core service: the stand-in core (loaded in-process, on a free
// loopback port) pushes log lines, the service takes each into its 300-message buffer, publishes
// the buffer and logs the line, and a follower of the logs stream (the logs page) sees every
// publication. Prints the messages per second that the service takes in (and the end-to-end
// rate, which the stand-in core's own cost of producing lines bounds) and the process's resident
// memory after one million messages.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core_bench_support.h"
#include "core/logger/logger.h"
#include "singbox/options/config_options.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace zarvo;
using bench::residentMiB;
using bench::spinUntil;

constexpr int kBatch = 10'000;
constexpr int kBatches = 100;  // one million messages in all

// Counts what reaches the logging facility, as a printer would see it.
struct CountingPrinter final : log::Printer {
    long long records = 0;
    void onLog(const log::LogRecord&) override { ++records; }
};

// A service over a stand-in core of its own, with one follower of the logs stream.
struct Harness {
    Harness() {
        core.container->notifier(singbox::ConfigOptions::logLevel)->update(LogLevel::info);
        log::LogRoot::setPrinter(printer);
        log::LogRoot::setLevel(log::Level::Info);  // the app's level after start-up
        ok = core.ok;
        follower = core.service->watchLogs().listen({[this](const CoreLogView& messages) {
                                                         ++published;
                                                         lastSize = messages->size();
                                                     },
                                                     {},
                                                     {}});
    }

    void push(const std::string& message) const {
        core.command(R"({"cmd":"pushLog","level":"INFO","message":")" + message + "\"}");
    }

    zarvo::bench::CoreBench core;
    std::shared_ptr<CountingPrinter> printer = std::make_shared<CountingPrinter>();
    state::Subscription follower;
    long long published = 0;
    std::size_t lastSize = 0;
    bool ok = false;
};

void BM_CoreLogStream(benchmark::State& state) {
    Harness h;
    if (!h.ok) {
        state.SkipWithError("the stand-in core could not be set up");
        return;
    }
    // Warm up until the follower sees the core's lines.
    if (!spinUntil([&] {
            h.push("warm-up");
            return h.published > 0;
        })) {
        state.SkipWithError("no log line arrived");
        return;
    }
    const long long base = h.published;
    const double startMiB = residentMiB();
    double afterFirstBatchMiB = 0;
    double halfwayMiB = 0;
    long long sent = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 pushingNs = 0;
    for (auto _ : state) {
        QElapsedTimer pushing;
        pushing.start();
        for (int i = 0; i < kBatch; ++i) h.push("line " + std::to_string(sent + i) + " of the core's log");
        pushingNs += pushing.nsecsElapsed();
        sent += kBatch;
        if (!spinUntil([&] { return h.published - base >= sent; })) {
            state.SkipWithError("the service fell behind for a minute");
            return;
        }
        if (sent == kBatch) afterFirstBatchMiB = residentMiB();
        if (sent == kBatch * kBatches / 2) halfwayMiB = residentMiB();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double endMiB = residentMiB();
    state.counters["messages"] = static_cast<double>(sent);
    // While the core pushes, the main thread is busy pushing; the service takes the queued lines
    // in the time that remains: its own rate.
    const double serviceSeconds = seconds - pushingNs / 1e9;
    state.counters["msgs_per_s"] = sent / seconds;
    state.counters["service_msgs_per_s"] = sent / serviceSeconds;
    state.counters["buffer"] = static_cast<double>(h.lastSize);
    state.counters["core_push_s"] = pushingNs / 1e9;
    state.counters["rss_start_MiB"] = startMiB;
    state.counters["rss_10k_MiB"] = afterFirstBatchMiB;
    state.counters["rss_half_MiB"] = halfwayMiB;
    state.counters["rss_end_MiB"] = endMiB;
    std::printf("core log stream: %lld messages in %.2f s end to end (%.0f messages/s), of which %.2f s in the "
                "stand-in core producing them; the service took them at %.0f messages/s; buffer %zu; resident "
                "%.1f MiB at start, %.1f MiB after %d, %.1f MiB halfway, %.1f MiB after %lld; %lld log records\n",
                sent, seconds, sent / seconds, pushingNs / 1e9, sent / serviceSeconds, h.lastSize, startMiB,
                afterFirstBatchMiB, kBatch, halfwayMiB, endMiB, sent, h.printer->records);
}
BENCHMARK(BM_CoreLogStream)->Iterations(kBatches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runBenchmarks(argc, argv); }
