// The proxies page with 50,000 outbounds over the stand-in core (loaded in-process, on a free
// loopback port, as the app loads the core), connected, ordered by delay, in the app's own
// container (the overrides the start-up binds, the edition's included) with what every running
// app keeps at work: the active outbound followed, and the country guard listening with the
// countries watched, as the home page's country card does. The servers carry the edition's tags,
// ten countries. Each step is measured from the action to the settled frame (the grid painted and
// nothing of the step left):
// - connecting: the core started with the configuration until the guard has the group's
//   countries;
// - opening the page (building it included) until the first group is painted;
// - one iteration: a delay test of the whole group with new delays, so every tile changes and the
//   grid is ordered anew (10 rounds, to see whether memory stays flat);
// - delays streaming in: 30 tests of one outbound each, one after the other, each of which makes
//   the core send the whole group again with that outbound moved to the front;
// - leaving the page: the memory once its holder is released (15 s after) and the heap trimmed.
// Reports `longest_stall_ms` (the worst of all steps) and `process_rss_mb` (the whole process
// after the last round), the stall of each step, and the resident memory once connected, after
// opening, after the first and the last round and after leaving (the heap in use beside each, on
// the error stream). Goals: no stall over 16 ms; 150 MB, flat across the
// rounds, returned after leaving.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "app_bench_container.h"
#include "core_bench_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "features/tolvane/country/zarvo_country_guard.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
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

// The edition's tags over ten countries: "Зарво-DE-0-vless", ...
std::string tagOf(int i) {
    static const char* const codes[] = {"DE", "NL", "FI", "SE", "FR", "PL", "TR", "US", "GB", "JP"};
    return std::string("\xD0\x97\xD0\xB0\xD1\x80\xD0\xB2\xD0\xBE-") + codes[i % 10] + "-" + std::to_string(i) + "-vless";
}

// The configuration of `count` proxies with those tags (addresses in 10.0.0.0/8, so the stand-in
// core simulates their delays).
QString writeProfile(const QTemporaryDir& dir, int count) {
    nlohmann::json outbounds = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        outbounds.push_back({{"type", "vless"},
                             {"tag", tagOf(i)},
                             {"server", "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                                            std::to_string(i % 256)},
                             {"server_port", 443},
                             {"uuid", "4f0d1d5e-9a5b-4d0c-8f63-1f2a3b4c5d6e"}});
    }
    const QString path = dir.filePath(QStringLiteral("large.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(nlohmann::json{{"outbounds", outbounds}}.dump()));
    return path;
}

// The delay of outbound `i` in a round: spread over 1..3000 ms, in another order every round.
int roundDelay(int i, int round) { return 40 + int((std::uint64_t(i) * 7919u + std::uint64_t(round) * 104729u) % 2960u); }

// Makes the stand-in core answer the next tests with these delays (a command of its own thread:
// scripting publishes nothing).
void scriptDelays(const bench::AppBenchContainer& core, const nlohmann::json& delays) {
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
    // Connected: the core is started here, as the connection would start it.
    bench::AppBenchContainer core({serviceRunningProvider.overrideWithValue(true)});
    auto& container = *core.container;
    const bool setUp = core.control && bench::runTask([](std::shared_ptr<TavrikCoreService> s) -> QCoro::Task<bool> {
                           auto settingUp = s->setup();
                           co_return (co_await settingUp).has_value();
                       }(core.service));
    if (!setUp) {
        state.SkipWithError("the stand-in core could not be set up");
        return;
    }
    container.notifier(proxiesSortNotifierProvider)->update(ProxiesSort::delay);
    // What every running app keeps at work: the start-up's follower of the active outbound, and the
    // home page's country card (the guard and the countries).
    keepActiveProxyFollowed(container);
    container.read(zarvoCountryGuardProvider);
    auto countriesWatched = container.listen(zarvoCountriesProvider, [](const auto&, const auto&) {});
    const auto countedServers = [&] {
        const auto& value = container.read(zarvoCountriesProvider);
        const auto* countries = value.valueOrNull();
        int n = 0;
        if (countries && countries->running)
            for (const auto& country : countries->countries) n += int(country.servers.size());
        return n;
    };
    bench::spinUntil([] { return false; }, 200);
    const double residentBefore = bench::residentMiB();

    StallMeter stalls;
    PaintCounter painted;
    QElapsedTimer clock;

    // Connecting.
    const QString profile = writeProfile(core.dir, kOutbounds);
    stalls.start();
    clock.start();
    const bool started = bench::runTask([](std::shared_ptr<TavrikCoreService> s, QString path) -> QCoro::Task<bool> {
        auto starting = s->start(path, QStringLiteral("Large"), false);
        co_return (co_await starting).has_value();
    }(core.service, profile));
    if (!started || !bench::spinUntil([&] { return countedServers() == kOutbounds; })) {
        state.SkipWithError("the stand-in core did not start, or the countries were not counted");
        return;
    }
    bench::spinUntil([] { return false; }, 300);
    const double connectMs = clock.nsecsElapsed() / 1e6 - 300;
    const double connectStall = stalls.longestMs();
    const double connectedResident = bench::residentMiB();
    std::fprintf(stderr, "connected: %.1f ms, longest stall %.1f ms, %.1f MiB (heap %.1f in use, %.1f free)\n", connectMs, connectStall,
                 bench::residentMiB(), bench::heapMiB().first, bench::heapMiB().second);

    // Opening.
    stalls.start();
    clock.start();
    auto page = std::make_unique<ProxiesOverviewPage>(container, nullptr, nullptr);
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
    std::fprintf(stderr, "opened: %.1f ms, longest stall %.1f ms, %.1f MiB (heap %.1f in use, %.1f free)\n", openMs, openStall,
                 openResident, bench::heapMiB().first, bench::heapMiB().second);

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
        std::fprintf(stderr, "round %d: %.1f ms, longest stall %.1f ms, %.1f MiB (heap %.1f in use, %.1f free)\n", round,
                     testMs.back(), stalls.longestMs(), bench::residentMiB(), bench::heapMiB().first, bench::heapMiB().second);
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

    const double endResident = bench::residentMiB();
    bench::reportPageFigures(state, std::max({connectStall, openStall, testStall, streamStall}));

    // Leaving the page: its holder goes 15 s after, then the heap is trimmed.
    page.reset();
    bench::spinUntil([] { return false; }, 17'000);
    const double leftResident = bench::residentMiB();
    std::fprintf(stderr, "left: %.1f MiB (heap %.1f in use, %.1f free)\n", leftResident, bench::heapMiB().first, bench::heapMiB().second);

    std::sort(testMs.begin(), testMs.end());
    state.counters["connect_stall_ms"] = connectStall;
    state.counters["connected_rss_mb"] = connectedResident;
    state.counters["left_rss_mb"] = leftResident;
    state.counters["open_ms"] = openMs;
    state.counters["open_stall_ms"] = openStall;
    state.counters["test_median_ms"] = testMs[testMs.size() / 2];
    state.counters["test_stall_ms"] = testStall;
    state.counters["stream_stall_ms"] = streamStall;
    state.counters["open_rss_mb"] = openResident;
    state.counters["round1_rss_mb"] = firstRoundResident;
    state.counters["round10_rss_mb"] = lastRoundResident;
    std::printf("proxies page with %d outbounds (process at %.1f MiB before it): connected in %.1f ms, longest stall %.1f ms; "
                "opened in %.1f ms, longest stall %.1f ms, "
                "%.1f MiB; %d delay tests of all outbounds (median %.1f ms), longest stall %.1f ms, %.1f MiB after the first "
                "and %.1f MiB after the last; %d delays streamed in %s after %.1f ms, longest stall %.1f ms; process at "
                "%.1f MiB; %.1f MiB after leaving the page (goals: 16 ms, 150 MB)\n",
                kOutbounds, residentBefore, connectMs, connectStall, openMs, openStall, openResident, round, testMs[testMs.size() / 2], testStall,
                firstRoundResident, lastRoundResident, kStreamed, streamedIn ? "painted" : "NOT painted", streamMs, streamStall,
                endResident, leftResident);
}
BENCHMARK(BM_ProxiesPage)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runWidgetBenchmarks(argc, argv); }
