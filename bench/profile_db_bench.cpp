// Profile storage with 10,000 stored profiles: the ordered list query, activating a profile and
// adding one profile (its file and its row). Goals: the list under 20 ms, an add under 5 ms.
// Opening the stored database at start-up, with its check for damage, stays within a frame (16 ms).
//
// An add, as far as the app's own work goes: the new content is written to the temporary file,
// the row is stored (made the only active one, under a free name) and the temporary file is
// removed; the profile file itself is written by the core while it validates the content. The
// durable replacement of a profile file is measured on its own.

#include "profile_bench_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zarvo;

namespace {

using bench::kStored;
using bench::sampleConfig;
using bench::store;

void BM_ListQuery(benchmark::State& state) {
    auto& s = store();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        auto rows = s.dao.getAll(ProfilesSort::lastUpdate, SortMode::ascending, now);
        if (!rows || rows->size() < std::size_t(kStored)) state.SkipWithError("list query failed");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ListQueryAsProfiles(benchmark::State& state) {
    auto& s = store();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        auto rows = s.dao.getAll(ProfilesSort::name, SortMode::ascending, now);
        auto profiles = toEntities(rows.value());
        if (!profiles) state.SkipWithError("mapping failed");
        benchmark::DoNotOptimize(profiles);
    }
}

void BM_Activate(benchmark::State& state) {
    auto& s = store();
    db::ProfileEntriesCompanion activate;
    activate.active = true;
    std::size_t i = 0;
    for (auto _ : state) {
        if (!s.dao.edit(s.ids[(i++ * 7919) % s.ids.size()], activate)) state.SkipWithError("activation failed");
    }
    QCoreApplication::processEvents();
}

void BM_AddProfile(benchmark::State& state) {
    auto& s = store();
    const QByteArray config = sampleConfig();
    int n = 0;
    for (auto _ : state) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!s.files.writeTemp(id, config)) state.SkipWithError("file write failed");
        RemoteProfileEntity profile;
        profile.id = id;
        profile.active = true;
        profile.name = QStringLiteral("Added %1").arg(n++);
        profile.url = QStringLiteral("https://example.org/") + id;
        profile.lastUpdate = QDateTime::currentDateTime();
        profile.userOverride = UserOverride{};
        if (!insertProfileRow(s.dao, s.files, toInsertEntry(ProfileEntity(profile)))) state.SkipWithError("insert failed");
        if (!s.files.removeTemp(id)) state.SkipWithError("file removal failed");
    }
    QCoreApplication::processEvents();
}

void BM_ReplaceProfileFile(benchmark::State& state) {
    auto& s = store();
    const QByteArray config = sampleConfig();
    const QString id = s.ids.front();
    for (auto _ : state) {
        if (!s.files.writeProfile(id, config)) state.SkipWithError("file write failed");
    }
}

// A second Db over the same file: the read-only check of every page, then the opening.
void BM_OpenWithDamageCheck(benchmark::State& state) {
    auto& s = store();
    double longest = 0;
    for (auto _ : state) {
        db::Db opened(s.database->path());
        QElapsedTimer timer;
        timer.start();
        if (!opened.connection() || opened.setAsidePath()) state.SkipWithError("opening failed");
        longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    }
    state.counters["longest_stall_ms"] = longest;
}

}  // namespace

BENCHMARK(BM_OpenWithDamageCheck)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListQueryAsProfiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Activate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceProfileFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    store();  // seeded before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
