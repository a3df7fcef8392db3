// The proxies page with 50,000 outbounds over the stand-in core (loaded in-process, on a free
// loopback port), connected. Prints:
// - the time from opening the page to the first painted grid;
// - per group update (a change of one outbound's traffic, made off the main thread, which makes
//   the core send the groups again): the time from the change to the painted grid, and the
//   longest time the main thread was away from the event loop;
// - the longest stall while a delay test of the group updates every delay (and the order, by
//   delay, of all 50,000 tiles);
// - the resident memory the page added (the core's own buffers for the lists it sends included,
//   as the core lives in the same process).
// Goals: no stall over 50 ms; the page under 30 MB.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core_bench_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/widget/proxy_tile.h"

#include <QPushButton>
#include <QTableView>

#include <nlohmann/json.hpp>

#include <thread>

namespace {

using namespace zarvo;
using bench::spinUntil;
using bench::StallMeter;

constexpr int kOutbounds = 50'000;

// Counts the grid's paints.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    long long paints = 0;
};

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
    long long groups = 0;
    auto counting = core.container->listen(proxiesOverviewNotifierProvider, [&](const auto&, const auto&) { ++groups; });
    spinUntil([] { return false; }, 200);
    const double residentBefore = bench::residentMiB();

    QElapsedTimer clock;
    clock.start();
    ProxiesOverviewPage page(*core.container, {}, {});
    PaintCounter painted;
    page.grid()->viewport()->installEventFilter(&painted);
    page.resize(1100, 760);
    page.show();
    if (!spinUntil([&] { return page.model()->count() > kOutbounds && painted.paints > 0; })) {
        state.SkipWithError("the first group did not arrive");
        return;
    }
    const double firstMs = clock.nsecsElapsed() / 1e6;
    // The page's own share: the one group the holder and the grid share (the model keeps no copy).
    double groupMiB = 0;
    {
        const auto holder = core.container->notifier(proxiesOverviewNotifierProvider);
        if (const auto* group = holder->state().valueOrNull(); group && *group) groupMiB = double((*group)->SpaceUsedLong()) / (1 << 20);
    }

    StallMeter stalls;
    std::vector<double> updateMs;
    double worstUpdateStall = 0;
    long long download = 0;
    for (auto _ : state) {
        download = download == 0 ? 1 : 0;  // the first tiles's traffic mark comes and goes
        const long long groupsBefore = groups;
        const long long paintsBefore = painted.paints;
        stalls.start();
        clock.restart();
        std::thread trigger([&core, download] {
            core.command(nlohmann::json{{"cmd", "setCounters"}, {"tag", "server-0"}, {"download", download}}.dump());
        });
        const bool arrived = spinUntil([&] { return groups > groupsBefore && painted.paints > paintsBefore; });
        trigger.join();
        if (!arrived) {
            state.SkipWithError("an update did not arrive");
            return;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        updateMs.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        spinUntil([] { return false; }, 20);
        worstUpdateStall = std::max(worstUpdateStall, stalls.longestMs());
    }

    // A delay test of the whole group: every delay changes and the grid is ordered anew.
    stalls.start();
    clock.restart();
    page.testButton()->click();
    const bool tested = spinUntil([&] {
        const auto last = page.model()->tileAt(page.model()->count() - 1);
        const auto first = page.model()->tileAt(1);
        return first && last && first->delay > 0 && last->delay > 0;
    });
    const double testMs = clock.nsecsElapsed() / 1e6;
    spinUntil([] { return false; }, 50);
    const double testStall = stalls.longestMs();
    const double residentAfter = bench::residentMiB();

    std::sort(updateMs.begin(), updateMs.end());
    state.counters["first_paint_ms"] = firstMs;
    state.counters["update_median_ms"] = updateMs[updateMs.size() / 2];
    state.counters["update_longest_stall_ms"] = worstUpdateStall;
    state.counters["test_longest_stall_ms"] = testStall;
    state.counters["page_mib"] = residentAfter - residentBefore;
    state.counters["group_mib"] = groupMiB;
    std::printf("proxies page with %d outbounds: first painted grid after %.1f ms; a group update painted after %.1f ms "
                "(median of %zu, worst %.1f ms), longest stall %.1f ms; a delay test of all outbounds %s after %.1f ms, "
                "longest stall %.1f ms (budget 50 ms); the process grew by %.1f MiB (the in-process core's lists included), of which "
                "the group the page holds is %.1f MiB (goal under 30 MB)\n",
                kOutbounds, firstMs, updateMs[updateMs.size() / 2], updateMs.size(), updateMs.back(), worstUpdateStall,
                tested ? "painted" : "NOT painted", testMs, testStall, residentAfter - residentBefore, groupMiB);
}
BENCHMARK(BM_ProxiesPage)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
