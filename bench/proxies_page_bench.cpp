// The proxies page with 50,000 outbounds over the stand-in core (loaded in-process, on a free
// loopback port, as the app loads the core), connected, ordered by delay. Each step is measured
// from the action to the settled frame (the grid painted and nothing of the step left):
// - opening the page (building it included) until the first group is painted;
// - one iteration: a delay test of the whole group with new delays, so every tile changes and the
//   grid is ordered anew (10 rounds, to see whether memory stays flat);
// - delays streaming in: 30 tests of one outbound each, one after the other, each of which makes
//   the core send the whole group again with that outbound moved to the front.
// Reports `longest_stall_ms` (the worst of all steps) and `process_rss_mb` (the whole process at
// the end), the stall of each step, and the resident memory after opening and after the first
// and the last round. Goals: no stall over 16 ms; 150 MB, flat across the rounds.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core_bench_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "utils/detached_task.h"

#include <QPushButton>
#include <QTableView>

#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

namespace {

using namespace zarvo;
using bench::PaintCounter;
using bench::spinUntilSettled;
using bench::StallMeter;

constexpr int kOutbounds = 50'000;
constexpr int kStreamed = 30;

std::string tagOf(int i) { return "server-" + std::to_string(i); }

// The delay of outbound `i` in a round: spread over 1..3000 ms, in another order every round.
int roundDelay(int i, int round) { return 40 + int((std::uint64_t(i) * 7919u + std::uint64_t(round) * 104729u) % 2960u); }

// Makes the stand-in core answer the next tests with these delays (a command of its own thread:
// scripting publishes nothing).
void scriptDelays(const bench::CoreBench& core, const nlohmann::json& delays) {
    std::thread([&] { core.command(nlohmann::json{{"cmd", "scriptDelays"}, {"delays", delays}}.dump()); }).join();
}

// Tests the given outbounds one after the other.
QCoro::Task<> testEach(std::shared_ptr<TavrikCoreService> service, std::vector<QString> tags) {
    for (auto& tag : tags) {
        auto testing = service->urlTest(std::move(tag));
        (void)co_await testing;
    }
}

void BM_ProxiesPage(benchmark::State& state) {
    bench::CoreBench core({serviceRunningProvider.overrideWithValue(true)});
    const bool started = core.ok && bench::runTask([](std::shared_ptr<TavrikCoreService> s, QString path) -> QCoro::Task<bool> {
                             auto starting = s->start(path, QStringLiteral("Large"), false);
                             co_return (co_await starting).has_value();
                         }(core.service, bench::writeLargeProfile(core.dir, kOutbounds)));
    if (!started) {
        state.SkipWithError("the stand-in core could not be set up and started");
        return;
    }
    core.container->notifier(proxiesSortNotifierProvider)->update(ProxiesSort::delay);
    bench::spinUntil([] { return false; }, 200);
    const double residentBefore = bench::residentMiB();

    StallMeter stalls;
    PaintCounter painted;
    QElapsedTimer clock;

    // Opening.
    stalls.start();
    clock.start();
    auto page = std::make_unique<ProxiesOverviewPage>(*core.container, nullptr, nullptr);
    page->grid()->viewport()->installEventFilter(&painted);
    page->resize(1100, 760);
    page->show();
    if (!spinUntilSettled(painted, [&] { return page->model()->count() > kOutbounds && painted.paints > 0; })) {
        state.SkipWithError("the first group did not arrive");
        return;
    }
    const double openMs = clock.nsecsElapsed() / 1e6;
    const double openStall = stalls.longestMs();
    const double openResident = bench::residentMiB();
    std::fprintf(stderr, "opened: %.1f ms, longest stall %.1f ms, %.1f MiB\n", openMs, openStall, openResident);

    // Delay tests of the whole group.
    int round = 0;
    double testStall = 0;
    double firstRoundResident = 0;
    std::vector<double> testMs;
    for (auto _ : state) {
        ++round;
        nlohmann::json delays = nlohmann::json::object();
        int fastest = 0;
        for (int i = 0; i < kOutbounds; ++i) {
            delays[tagOf(i)] = roundDelay(i, round);
            if (roundDelay(i, round) < roundDelay(fastest, round)) fastest = i;
        }
        scriptDelays(core, delays);
        const std::string expected = tagOf(fastest);
        stalls.start();
        clock.restart();
        page->testButton()->click();
        // Position 0 is the automatic group; the fastest proxy follows it.
        const bool tested = spinUntilSettled(painted, [&] {
            const auto first = page->model()->tileAt(1);
            return first && first->tag == expected && first->delay == roundDelay(fastest, round);
        });
        if (!tested) {
            state.SkipWithError("a delay test did not reach the grid");
            return;
        }
        testMs.push_back(clock.nsecsElapsed() / 1e6);
        state.SetIterationTime(testMs.back() / 1e3);
        testStall = std::max(testStall, stalls.longestMs());
        if (round == 1) firstRoundResident = bench::residentMiB();
        std::fprintf(stderr, "round %d: %.1f ms, longest stall %.1f ms, %.1f MiB\n", round, testMs.back(), stalls.longestMs(),
                     bench::residentMiB());
    }
    const double lastRoundResident = bench::residentMiB();

    // Delays streaming in, one outbound at a time, each moving to the front.
    nlohmann::json streamed = nlohmann::json::object();
    std::vector<QString> tags;
    for (int k = 0; k < kStreamed; ++k) {
        const int i = (k * 1597 + 11) % kOutbounds;
        streamed[tagOf(i)] = kStreamed - k;  // each faster than all before it
        tags.push_back(QString::fromStdString(tagOf(i)));
    }
    scriptDelays(core, streamed);
    const std::string last = tags.back().toStdString();
    stalls.start();
    clock.restart();
    startDetached(testEach(core.service, tags));
    const bool streamedIn = spinUntilSettled(painted, [&] {
        const auto first = page->model()->tileAt(1);
        return first && first->tag == last && first->delay == 1;
    });
    const double streamMs = clock.nsecsElapsed() / 1e6;
    const double streamStall = stalls.longestMs();

    std::sort(testMs.begin(), testMs.end());
    state.counters["open_ms"] = openMs;
    state.counters["open_stall_ms"] = openStall;
    state.counters["test_median_ms"] = testMs[testMs.size() / 2];
    state.counters["test_stall_ms"] = testStall;
    state.counters["stream_stall_ms"] = streamStall;
    state.counters["open_rss_mb"] = openResident;
    state.counters["round1_rss_mb"] = firstRoundResident;
    state.counters["round10_rss_mb"] = lastRoundResident;
    bench::reportPageFigures(state, std::max({openStall, testStall, streamStall}));
    std::printf("proxies page with %d outbounds (process at %.1f MiB before it): opened in %.1f ms, longest stall %.1f ms, "
                "%.1f MiB; %d delay tests of all outbounds (median %.1f ms), longest stall %.1f ms, %.1f MiB after the first "
                "and %.1f MiB after the last; %d delays streamed in %s after %.1f ms, longest stall %.1f ms; process at "
                "%.1f MiB (goals: 16 ms, 150 MB)\n",
                kOutbounds, residentBefore, openMs, openStall, openResident, round, testMs[testMs.size() / 2], testStall,
                firstRoundResident, lastRoundResident, kStreamed, streamedIn ? "painted" : "NOT painted", streamMs, streamStall,
                bench::residentMiB());
}
BENCHMARK(BM_ProxiesPage)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
