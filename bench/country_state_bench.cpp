// The countries' state while disconnected, over a subscription of 100,000 servers whose tags carry
// countries: the state made of the servers and the delays of a finished pass of probes. Prints, per
// list, the time to the state and the longest time the main
// thread was busy without returning to the event loop (`longest_stall_ms`), which must stay under
// one frame.

#include "bench_support.h"
#include "features/connection/notifier/service_running.h"
#include "features/tolvane/country/zarvo_country_notifier.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace zarvo;

constexpr int kServers = 100'000;

const char* const kCodes[] = {"DE", "FI", "NL", "LV", "EE", "LT", "PL", "SE", "FR", "GB"};

std::vector<ZarvoServer> servers() {
    std::vector<ZarvoServer> out;
    out.reserve(kServers);
    for (int i = 0; i < kServers; ++i) {
        const QString code = QString::fromLatin1(kCodes[i % 10]);
        const bool udp = i % 5 == 0;
        QString tag = QString::fromUtf8("\xD0\x97\xD0\xB0\xD1\x80\xD0\xB2\xD0\xBE-") + code + QLatin1Char('-') + QString::number(i) +
                      (udp ? QStringLiteral("-hy2") : QStringLiteral("-vless"));
        out.push_back({std::move(tag), code, 0, QStringLiteral("s%1.example.net").arg(i), 443, false, {}, udp});
    }
    return out;
}

QHash<QString, int> delaysOf(const std::vector<ZarvoServer>& list, int pass) {
    QHash<QString, int> delays;
    delays.reserve(qsizetype(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
        delays.insert(list[i].tag, (i + std::size_t(pass)) % 9 == 0 ? kNoAnswerDelay : int((i * 7 + std::size_t(pass)) % 900) + 1);
    return delays;
}

// A fresh container per pass: the servers as the file gave them, the delays of a finished pass of
// probes, and the countries' state made of them while a reader listens.
void BM_DisconnectedCountriesOfANewList(benchmark::State& state) {
    const auto list = servers();
    std::vector<QHash<QString, int>> passes;
    for (int pass = 0; pass < 3; ++pass) passes.push_back(delaysOf(list, pass));
    bench::StallMeter stalls;
    double longest = 0;
    std::vector<double> times;
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<state::Container>(std::vector<state::Override>{
            serviceRunningProvider.overrideWithValue(false),
            zarvoConfigServersProvider.overrideWithValue(list),
            zarvoProbeProvider.overrideWithValue(passes[std::size_t(pass++) % passes.size()]),
        });
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        stalls.start();
        auto watching = container->listen(zarvoCountriesProvider, [](const auto&, const auto&) {});
        const bool done = bench::spinUntil([&] {
            const auto value = container->read(zarvoCountriesProvider);
            return value.isData() && !value.valueOrNull()->countries.empty() && value.valueOrNull()->countries[0].servers[0].delay > 0;
        }, 60'000, 1);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        // The meter's ticks run (a state made at once ends before the first of them).
        bench::spinUntil([] { return false; }, 50, 1);
        longest = std::max(longest, stalls.longestMs());
        state.PauseTiming();
        watching = {};
        container.reset();
        bench::spinUntil([] { return false; }, 300);
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("no state");
            return;
        }
    }
    bench::reportTimes(state, times, "disconnected countries of 100,000 servers", "lists");
    bench::reportPageFigures(state, longest);
}
BENCHMARK(BM_DisconnectedCountriesOfANewList)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runWidgetBenchmarks(argc, argv); }
