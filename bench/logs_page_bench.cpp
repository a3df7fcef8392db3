// The logs page under the core's log at full rate: the stand-in core (in-process, on a free
// loopback port) pushes 50,000 messages per second for 10 seconds while the page shows them.
// Prints the longest event-loop stall (goal: under 16 ms), the resident memory each second (flat
// after the first), the process's CPU time per second of stream and the size of the app's log file
// after it. The core service lives in the app's own container (the overrides the start-up binds).
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core_bench_support.h"
#include "core/logger/logger_controller.h"
#include "features/log/overview/logs_page.h"
#include "features/log/widget/log_list_model.h"
#include "singbox/options/config_options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zarvo;
using bench::residentMiB;
using bench::spinUntil;

constexpr int kRatePerSecond = 50'000;
constexpr int kSeconds = 10;
constexpr int kTickMs = 2;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's CPU time: on the main thread, the app's own share (the stand-in core and
// gRPC run on threads of their own).
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_LogsPageStream(benchmark::State& state) {
    bench::CoreBench core;
    if (!core.ok) {
        state.SkipWithError("the stand-in core could not be set up");
        return;
    }
    core.container->notifier(singbox::ConfigOptions::logLevel)->update(LogLevel::info);
    // The app logs as it does in use: the console and "app.log", info and up; the core's lines
    // pass through it too. The console here is a null device written through the C library's
    // buffer, as standard output is (flushed by the app's console printer when a busy turn ends).
    std::FILE* console = std::fopen("/dev/null", "w");
    log::LoggerController::init(core.dir.filePath(QStringLiteral("app.log")), [console](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), console);
        std::fputc('\n', console);
    });
    log::LoggerController::postInit();
    const auto closeLog = qScopeGuard([console] {
        log::LoggerController::reset();
        std::fclose(console);
    });
    LogsPage page(*core.container);
    page.resize(900, 700);
    page.show();
    // The holder's throttle runs on the container's clock: move it with the wall clock.
    QElapsedTimer wall;
    wall.start();
    qint64 moved = 0;
    const auto moveClock = [&] {
        const qint64 now = wall.elapsed();
        core.scheduler.advance(std::chrono::milliseconds(now - moved));
        moved = now;
    };
    const auto push = [&core](long long n) {
        core.command(R"({"cmd":"pushLog","level":"INFO","message":"+0000 2026 line )" + std::to_string(n) +
                     R"( of the core's log: outbound connection to example.com:443"})");
    };
    const auto pushBurst = [&core](long long first, long long count) {
        core.command(R"({"cmd":"pushLogs","level":"INFO","message":"+0000 2026 line of the core's log: outbound connection to example.com:443","first":)" +
                     std::to_string(first) + R"(,"count":)" + std::to_string(count) + "}");
    };
    if (!spinUntil([&] {
            push(0);
            moveClock();
            return page.model()->rowCount() > 0;
        })) {
        state.SkipWithError("no log line reached the page");
        return;
    }

    for (auto _ : state) {
        // The core runs beside the app: its lines come from a thread of their own at the rate.
        std::atomic<long long> sent{0};
        std::atomic<bool> streaming{true};
        // What is due goes out in one burst, as a busy core writes its lines.
        std::thread producer([&] {
            QElapsedTimer since;
            since.start();
            while (streaming.load()) {
                const long long due = std::min<long long>(since.elapsed(), kSeconds * 1000LL) * kRatePerSecond / 1000;
                if (const long long burst = due - sent.load(); burst > 0) {
                    pushBurst(sent.load() + 1, burst);
                    sent += burst;
                }
                if (since.elapsed() >= kSeconds * 1000) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        qint64 longestStallMs = 0;
        std::vector<double> memory;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        const double cpuStart = cpuSeconds();
        const double mainCpuStart = threadCpuSeconds();
        QTimer ticker;
        ticker.setInterval(kTickMs);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestStallMs = std::max(longestStallMs, now - lastTick - kTickMs);
            lastTick = now;
            moveClock();
            if (now / 1000 > qint64(memory.size())) memory.push_back(residentMiB());
        });
        ticker.start();
        spinUntil([&] { return clock.elapsed() >= kSeconds * 1000; }, kSeconds * 1000 + 60'000, 1);
        ticker.stop();
        streaming = false;
        producer.join();
        const double cpu = cpuSeconds() - cpuStart;
        const double mainCpu = threadCpuSeconds() - mainCpuStart;
        // How far the app got: the number of the newest line the page shows (the lines are numbered
        // in the order sent), and the main thread's time per line that far.
        const auto& rows = page.model()->entries();
        const long long reached = rows.empty() ? 0 : rows.back().message.section(QLatin1Char(' '), -1).toLongLong();
        state.counters["messages"] = double(sent.load());
        state.counters["longest_stall_ms"] = double(longestStallMs);
        state.counters["process_rss_mb"] = residentMiB();
        state.counters["cpu_s_per_stream_s"] = cpu / kSeconds;
        state.counters["main_thread_cpu_s_per_stream_s"] = mainCpu / kSeconds;
        state.counters["lines_reached"] = double(reached);
        // What the stream cost the app's own log file.
        state.counters["app_log_mb"] = double(QFileInfo(core.dir.filePath(QStringLiteral("app.log"))).size()) / (1024.0 * 1024.0);
        std::printf("logs page: %lld messages in %d s; longest event-loop stall %lld ms (goal < 16 ms); CPU %.2f s per second "
                    "of stream (the stand-in core's producing included), of which the main thread %.2f s; rows %d; resident MiB per "
                    "second:",
                    sent.load(), kSeconds, longestStallMs, cpu / kSeconds, mainCpu / kSeconds, page.model()->rowCount());
        for (double m : memory) std::printf(" %.1f", m);
        std::printf("\nthe page reached line %lld of %lld when the stream ended; main thread %.1f us per line\n", reached,
                    sent.load(), reached > 0 ? mainCpu * 1e6 / double(reached) : 0.0);
    }
}
BENCHMARK(BM_LogsPageStream)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
