// One update of a large outbound list, from the core's streams to the holders' new values: the
// stand-in core (loaded in-process, on a free loopback port) runs a profile of 50,000 outbounds;
// a change of one outbound's traffic counters makes it send both outbound lists again (the full
// groups, 100,000 entries with the automatic group's, and the main group). The holders are the
// active outbound (`ActiveProxyNotifier`) and a holder of the full group over the proxy
// repository, as the proxies page keeps it. Prints, per update, the time from the change to both
// new values (which includes the stand-in core building and sending the lists) and the longest
// time the main thread was busy without returning to the event loop: the cost the app itself
// pays, which must stay under 50 ms.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core_bench_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/active_proxy_notifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace zarvo;
using bench::spinUntil;
using bench::StallMeter;

constexpr int kOutbounds = 50'000;

// The full group as the proxies page holds it: a failure value becomes an error of the state.
const state::StreamProvider<std::shared_ptr<const tcore::OutboundGroup>> fullGroupProvider(
    QStringLiteral("fullGroupProvider"), state::Lifetime::keepAlive, [](state::Ref& ref, auto sink) {
        auto subscription = std::make_shared<state::Subscription>(ref.watch(proxyRepositoryProvider)->watchProxies().listen({
            [sink](ProxyResult<std::shared_ptr<const tcore::OutboundGroup>> group) {
                if (group)
                    sink.add(std::move(*group));
                else
                    sink.addError(proxyAsyncError(group.error()));
            },
            {},
            {},
        }));
        ref.onDispose([subscription] { subscription->close(); });
    });

// A core service over a stand-in core running the large profile, and the connection connected.
struct Harness {
    Harness() : core({serviceRunningProvider.overrideWithValue(true)}) {
        ok = core.ok && bench::runTask([](std::shared_ptr<TavrikCoreService> s, QString path) -> QCoro::Task<bool> {
                 auto starting = s->start(path, QStringLiteral("Large"), false);
                 co_return (co_await starting).has_value();
             }(core.service, writeProfile()));
    }

    QString writeProfile() const { return bench::writeLargeProfile(core.dir, kOutbounds); }

    void setCounters(long long download) const {
        core.command(nlohmann::json{{"cmd", "setCounters"}, {"tag", "server-0"}, {"download", download}}.dump());
    }

    bench::CoreBench core;
    bool ok = false;
};

void BM_OutboundListUpdate(benchmark::State& state) {
    Harness h;
    if (!h.ok) {
        state.SkipWithError("the stand-in core could not be set up and started");
        return;
    }
    long long fullUpdates = 0;
    long long activeUpdates = 0;
    std::int64_t activeDownload = -1;
    std::int64_t fullDownload = -1;
    QString streamError;
    auto full = h.core.container->listen(fullGroupProvider, [&](const auto&, const state::AsyncValue<std::shared_ptr<const tcore::OutboundGroup>>& v) {
        ++fullUpdates;
        if (const auto* error = v.errorOrNull()) streamError = error->message;
        if (v.isData() && *v.valueOrNull() && (*v.valueOrNull())->items_size() > 1) fullDownload = (*v.valueOrNull())->items(1).download();
    }, true);
    auto active = h.core.container->listen(activeProxyNotifierProvider, [&](const auto&, const state::AsyncValue<tcore::OutboundInfo>& v) {
        ++activeUpdates;
        if (v.isData()) activeDownload = v.requireValue().download();
    }, true);
    if (!spinUntil([&] { return fullDownload >= 0 && activeDownload >= 0; })) {
        std::printf("the first lists did not arrive: %s\n", qPrintable(streamError));
        state.SkipWithError("the first lists did not arrive");
        return;
    }

    StallMeter stalls;
    double worstStallMs = 0;
    double totalMs = 0;
    long long download = 0;
    for (auto _ : state) {
        ++download;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        // The change is made off the main thread, so the meter sees only the app's own work.
        std::thread trigger([&h, download] { h.setCounters(download); });
        const bool arrived = spinUntil([&] { return fullDownload == download && activeDownload == download; });
        trigger.join();
        if (!arrived) {
            state.SkipWithError("an update did not arrive");
            return;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1e3);
        // Let the event loop settle so the meter sees the end of the update's work.
        spinUntil([] { return false; }, 20);
        worstStallMs = std::max(worstStallMs, stalls.longestMs());
    }
    state.counters["outbounds"] = kOutbounds;
    state.counters["end_to_end_ms"] = totalMs / double(state.iterations());
    state.counters["longest_stall_ms"] = worstStallMs;
    std::printf("outbound list of %d outbounds: one update reaches both holders in %.1f ms on average end to end "
                "(stand-in core's building and sending included); the main thread's longest stall was %.1f ms "
                "(budget 50 ms); %lld full-group and %lld active-outbound updates\n",
                kOutbounds, totalMs / double(state.iterations()), worstStallMs, fullUpdates, activeUpdates);
}
BENCHMARK(BM_OutboundListUpdate)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runBenchmarks(argc, argv); }
