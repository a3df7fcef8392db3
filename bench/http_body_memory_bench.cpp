// What a subscription answer costs in memory however large or endless it is, against a loopback
// server: eight lines of a subscription that are addresses of 32 MB bodies each (the bodies
// together are cut at the download limit), and a body that never ends (cut at the limit too).
// Goal: the process's peak stays within a few MB of where it was plus what the download keeps
// on disk, never the size of the bodies.
//
// Figures: `peak_rss_mb` (the highest resident memory while the work ran), `peak_growth_mb` (that
// peak above the resident memory before) and `process_rss_mb` (after).

#include "core/http_client/dio_http_client.h"
#include "features/profile/data/remote_lines_expander.h"
#include "core/http/loopback_server.h"
#include "bench_support.h"
#include "core_bench_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace zarvo;

namespace {

constexpr std::size_t kBodyBytes = std::size_t(32) << 20;
constexpr int kLines = 8;

// 64 KiB of share links, served again and again: the server itself keeps no body.
const std::string& block() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; out.size() < 64 * 1024; ++i)
            out += "trojan://secret" + std::to_string(i) + "@tr" + std::to_string(i) + ".example.net:443#Node%20" +
                   std::to_string(i) + "\n";
        out.resize(64 * 1024);
        return out;
    }();
    return text;
}

test::LoopbackServer& server() {
    static auto* s = [] {
        auto* created = new test::LoopbackServer;
        created->server().Get(R"(/big/\d+)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBodyBytes, "text/plain", [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t at = offset % block().size();
                return sink.write(block().data() + at, std::min(length, block().size() - at));
            });
        });
        created->server().Get("/endless", [created](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [created](std::size_t, httplib::DataSink& sink) {
                if (created->release) {
                    sink.done();
                    return true;
                }
                return sink.write(block().data(), block().size());
            });
        });
        created->start();
        return created;
    }();
    return *s;
}

// The peak resident memory since the last reset, in MiB (the kernel's high-water mark).
double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// Sets the high-water mark back to the resident memory of now.
void resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

std::shared_ptr<DioHttpClient> client() {
    return std::make_shared<DioHttpClient>(std::chrono::seconds(15), QStringLiteral("bench"));
}

struct Memory {
    double before = 0;
    double peak = 0;
};

Memory start() {
    bench::spinUntil([] { return false; }, 200);
    resetPeakResident();
    return Memory{bench::residentMiB(), 0};
}

void report(benchmark::State& state, const Memory& memory, const char* what) {
    state.counters["peak_rss_mb"] = memory.peak;
    state.counters["peak_growth_mb"] = memory.peak - memory.before;
    state.counters["process_rss_mb"] = bench::residentMiB();
    std::printf("%s: %.1f MB before, peak %.1f MB (+%.1f MB)\n", what, memory.before, memory.peak,
                memory.peak - memory.before);
}

void BM_ExpandEightLinesOf32MB(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.tmp.json"));
    QByteArray content;
    for (int i = 0; i < kLines; ++i) content += server().url(QStringLiteral("/big/%1").arg(i)).toUtf8() + "\n";
    auto http = client();
    Memory memory;
    std::size_t failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) state.SkipWithError("cannot write");
        file.close();
        memory = start();
        state.ResumeTiming();
        auto expanded = QCoro::waitFor(RemoteLinesExpander::expand(CancelToken(), http, std::nullopt, path));
        memory.peak = std::max(memory.peak, peakResidentMiB());
        if (!expanded) state.SkipWithError(expanded.error().toStdString().c_str());
        else failed = expanded->failedLines.size();
    }
    state.counters["failed_lines"] = double(failed);
    state.counters["file_mb"] = QFileInfo(path).size() / 1048576.0;
    report(state, memory, "8 lines of 32 MB expanded");
}
BENCHMARK(BM_ExpandEightLinesOf32MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_EndlessBody(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.tmp.json"));
    auto http = client();
    http->setMaxRetries(0);
    Memory memory;
    for (auto _ : state) {
        memory = start();
        auto downloaded = QCoro::waitFor(http->download(server().url(QStringLiteral("/endless")), path));
        memory.peak = std::max(memory.peak, peakResidentMiB());
        if (downloaded) state.SkipWithError("an endless body was taken whole");
    }
    report(state, memory, "an endless body cut at the limit");
}
BENCHMARK(BM_EndlessBody)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return zarvo::bench::runBenchmarks(argc, argv); }
