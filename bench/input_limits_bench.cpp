// Hostile input from outside: how long refusing or reading it takes. A document nested 200,000 deep
// (400 KB) must be refused in well under 10 ms wherever it arrives, 20,000 links with one name must
// be read by the stand-in core's content parser in well under 200 ms, and each stored fuzz input
// must go through its parser in well under 100 ms.

#include "fuzz_entries.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace zarvo;

std::string nested(std::string_view head, std::string_view tail) {
    return std::string(head) + std::string(200'000, '[') + std::string(200'000, ']') + std::string(tail);
}

void refuse(benchmark::State& state, const char* target, const std::string& input, bool refused) {
    const fuzz::Target* entry = fuzz::target(target);
    for (auto _ : state) {
        const auto outcome = entry->run(input);
        benchmark::DoNotOptimize(outcome);
        if (outcome.accepted == refused) state.SkipWithError("the hostile document was not handled as expected");
    }
}

void BM_NestedSubscription(benchmark::State& state) {
    refuse(state, "core_content", nested(R"({"outbounds":[{"type":"direct"}],"x":)", "}"), true);
}
BENCHMARK(BM_NestedSubscription)->Unit(benchmark::kMillisecond);

void BM_NestedOverride(benchmark::State& state) { refuse(state, "override_text", nested(R"({"x":)", "}"), true); }
BENCHMARK(BM_NestedOverride)->Unit(benchmark::kMillisecond);

void BM_NestedRule(benchmark::State& state) { refuse(state, "field_number_json", nested(R"({"1":)", "}"), true); }
BENCHMARK(BM_NestedRule)->Unit(benchmark::kMillisecond);

// The deep value is dropped while the file is read; the rest of the store is kept.
void BM_NestedPreferenceValue(benchmark::State& state) {
    refuse(state, "preferences_file", nested(R"({"region":"ir","x":)", "}"), false);
}
BENCHMARK(BM_NestedPreferenceValue)->Unit(benchmark::kMillisecond);

void duplicateNames(benchmark::State& state, const std::string& line) {
    std::string content;
    for (int i = 0; i < 20'000; ++i) content += line;
    const fuzz::Target* entry = fuzz::target("core_content");
    for (auto _ : state) {
        const auto outcome = entry->run(content);
        if (!outcome.accepted) state.SkipWithError(outcome.failure.c_str());
    }
}

void BM_TwentyThousandLinksWithOneName(benchmark::State& state) {
    duplicateNames(state, "trojan://pw@h.example:443#Same\n");
}
BENCHMARK(BM_TwentyThousandLinksWithOneName)->Unit(benchmark::kMillisecond);

void BM_TwentyThousandUntaggedOutbounds(benchmark::State& state) {
    std::string content = R"({"outbounds":[)";
    for (int i = 0; i < 20'000; ++i) content += std::string(i ? "," : "") + R"({"type":"direct"})";
    content += "]}";
    const fuzz::Target* entry = fuzz::target("core_content");
    for (auto _ : state) {
        const auto outcome = entry->run(content);
        if (!outcome.accepted) state.SkipWithError(outcome.failure.c_str());
    }
}
BENCHMARK(BM_TwentyThousandUntaggedOutbounds)->Unit(benchmark::kMillisecond);

// Every stored input of a target, replayed once per iteration.
void BM_CorpusReplay(benchmark::State& state, const fuzz::Target* target) {
    namespace fs = std::filesystem;
    std::vector<std::string> inputs;
    for (const auto& file : fs::directory_iterator(fs::path(ZARVO_FUZZ_CORPUS) / target->name)) {
        std::ifstream in(file.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        for (const auto& input : inputs) benchmark::DoNotOptimize(target->run(input));
    }
    state.counters["inputs"] = double(inputs.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const auto& target : fuzz::targets())
        benchmark::RegisterBenchmark((std::string("BM_Corpus/") + target.name).c_str(), BM_CorpusReplay, &target)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
