// The routing rules in the option document, and an option change reaching a running core.
//
// BM_DocumentWith1000Rules: the option document built again with 1,000 rules in the store (every
// rule list change and every connect does this). Goal: under 5 ms.
// BM_OptionChangeToReconnect: from a change of one option while connected until the stand-in core
// has received the new document through the reconnect (the option notifier, the active profile,
// the connection's reconnect with its document step, the settings call). Goal: under 20 ms.
// Between iterations the connection settles again, untimed. Prints the median and the worst time.

#include "bench_support.h"
#include "core_bench_support.h"
#include "core/dialog/recording_dialog_service.h"
#include "features/connection/notifier/config_option_applier.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/settings/notifier/config_option_notifier.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

using namespace zarvo;
using settings::ConfigOptions;

config::Rule ruleNumber(int i) {
    config::Rule rule;
    rule.set_name("Rule " + std::to_string(i));
    rule.set_outbound(i % 2 == 0 ? config::direct : config::proxy);
    rule.add_domain_suffix(".example" + std::to_string(i));
    rule.add_ip_cidr("10." + std::to_string(i % 250) + ".0.0/16");
    rule.add_port_range("443");
    rule.add_protocol(config::tls);
    return rule;
}

void BM_DocumentWith1000Rules(benchmark::State& state) {
    bench::CoreBench b;
    auto keep = b.container->listen(rulesNotifierProvider, [](const auto&, const auto&) {});
    std::vector<config::Rule> rules;
    for (int i = 0; i < 1000; ++i) rules.push_back(ruleNumber(i));
    if (!b.container->notifier(rulesNotifierProvider)->replaceAll(rules)) {
        state.SkipWithError("the rules could not be stored");
        return;
    }
    for (auto _ : state) {
        b.container->invalidate(ConfigOptions::singboxConfigOptions);
        benchmark::DoNotOptimize(b.container->read(ConfigOptions::singboxConfigOptions));
    }
}
BENCHMARK(BM_DocumentWith1000Rules)->Unit(benchmark::kMillisecond);

QCoro::Task<bool> addProfile(state::Container* container) {
    auto loading = state::future(*container, profileRepositoryProvider);
    auto repository = co_await loading;
    auto adding = repository->addLocal(QStringLiteral("trojan://secret@bench.example.net:443#Bench"));
    const auto added = co_await adding;
    co_return added.has_value();
}

QCoro::Task<bool> toggle(state::Container* container) {
    auto toggling = container->notifier(connectionNotifierProvider)->toggleConnection();
    co_await toggling;
    co_return true;
}

void BM_OptionChangeToReconnect(benchmark::State& state) {
    bench::CoreBench b({dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(std::make_shared<RecordingDialogService>()))});
    auto* container = b.container.get();
    const auto received = [&] {
        const char* reply = b.control(("127.0.0.1:" + std::to_string(b.port)).c_str(), R"({"cmd":"options"})");
        return nlohmann::json::parse(reply, nullptr, false).value("received", -1);
    };
    const auto connected = [&] {
        const auto s = container->read(connectionNotifierProvider);
        return s.isData() && s.valueOrNull()->is<ConnectionStatus::Connected>();
    };
    auto keepConnection = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
    auto keepOptions = container->listen(configOptionNotifierProvider, [](const auto&, const auto&) {});
    auto keepApplier = container->listen(configOptionApplierProvider, [](const auto&, const auto&) {});
    if (!b.ok) {
        state.SkipWithError("the stand-in core could not be set up");
        return;
    }
    // The connect reads the active profile as its stream has it: wait until the added profile is
    // there, or the toggle finds no profile and does nothing.
    auto keepProfile = container->listen(activeProfileProvider, [](const auto&, const auto&) {});
    const auto hasActiveProfile = [&] {
        const auto s = container->read(activeProfileProvider);
        return s.isData() && s.valueOrNull()->has_value();
    };
    if (!bench::runTask(addProfile(container)) || !bench::spinUntil(hasActiveProfile, 20'000, 1)) {
        state.SkipWithError("the profile could not be added");
        return;
    }
    if (!bench::runTask(toggle(container)) || !bench::spinUntil(connected, 20'000, 1)) {
        const auto s = container->read(connectionNotifierProvider);
        std::fprintf(stderr, "connection: %s\n", s.isData() ? s.valueOrNull()->toString().toStdString().c_str() : "not yet known");
        state.SkipWithError("the connection did not reach Connected");
        return;
    }
    std::vector<double> ms;
    int port = 30000;
    for (auto _ : state) {
        const int before = received();
        QElapsedTimer clock;
        clock.start();
        container->notifier(ConfigOptions::mixedPort)->update(++port);
        if (!bench::spinUntil([&] { return received() > before; }, 20'000, 0)) {
            state.SkipWithError("the change did not reach the core");
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        state.PauseTiming();
        bench::spinUntil(connected, 20'000, 1);
        b.scheduler.advance(std::chrono::milliseconds(1000));  // past the gap between reconnects
        state.ResumeTiming();
    }
    bench::reportTimes(state, std::move(ms), "option change to the core", "changes");
}
BENCHMARK(BM_OptionChangeToReconnect)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runBenchmarks(argc, argv); }
