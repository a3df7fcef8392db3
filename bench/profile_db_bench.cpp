// Profile storage with 10,000 stored profiles: the ordered list query, activating a profile and
// adding one profile (its file and its row). Goals: the list under 20 ms, an add under 5 ms.
//
// An add, as far as the app's own work goes: the new content is written to the temporary file,
// the row is stored (made the only active one, under a free name) and the temporary file is
// removed; the profile file itself is written by the core while it validates the content. The
// durable replacement of a profile file is measured on its own.

#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_files.h"
#include "features/profile/data/profile_mapping.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

using namespace zarvo;

namespace {

constexpr int kStored = 10'000;

QByteArray sampleConfig() {
    QByteArray config = R"({"outbounds":[)";
    for (int i = 0; i < 20; ++i)
        config += QByteArray(R"({"type":"vless","tag":"server-)") + QByteArray::number(i) +
                  R"(","server":"203.0.113.10","server_port":443,"uuid":"bf000d23-0752-40b4-affe-68f7707a9661"},)";
    config.chop(1);
    return config + "]}";
}

// A database with kStored profiles: about a third with figures, some used up or expired.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<db::Db> database = std::make_shared<db::Db>(dir.filePath("db.sqlite"));
    ProfileDao dao{database};
    ProfileFiles files{ProfilePathResolver(dir.path())};
    std::vector<QString> ids;

    Store() {
        const QDateTime now = QDateTime::currentDateTime();
        (void)files.ensureDirectory();
        auto seeded = database->write({"profile_entries"}, [&](SQLite::Database& c) -> db::DbResult<void> {
            for (int i = 0; i < kStored; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                auto row = db::ProfileEntriesCompanion::insert(id, ProfileType::remote, i == 0,
                                                                QStringLiteral("Profile %1").arg(i), now.addSecs(-i * 60));
                row.url = std::optional<QString>(QStringLiteral("https://example.com/sub/") + id);
                if (i % 3 == 0) {
                    row.upload = std::optional<qint64>(i * 1000);
                    row.download = std::optional<qint64>(i * 2000);
                    row.total = std::optional<qint64>(100'000'000);
                    row.expire = std::optional<QDateTime>(now.addDays(i % 7 == 0 ? -1 : 30));
                    row.updateInterval = std::optional<db::Duration>(std::chrono::hours(6));
                }
                row.populatedHeaders = std::optional<QString>(R"({"profile-title":"Profile","profile-update-interval":"6"})");
                row.userOverride = std::optional<QString>(UserOverride{}.toStr());
                db::orAbort(db::ProfileEntriesTable::insert(c, row));
                ids.push_back(id);
            }
            return {};
        });
        if (!seeded) qFatal("seeding failed: %s", qPrintable(seeded.error().toString()));
    }
};

Store& store() {
    static Store s;
    return s;
}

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

}  // namespace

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
