// The option document: building it from the preferences, writing its JSON form, and merging a
// profile's override into it (what every connect and every profile validation does).

#include "core/directories/app_directories.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/providers.h"
#include "features/settings/data/config_option_repository.h"
#include "features/settings/data/config_options.h"
#include "singbox/model/profile_override.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace zarvo;

// The two raw literals join into one JSON text, so the comma closing the first belongs to the
// document. It is kept as text because both benchmarks that use it pass text to the code they
// time.
const QString profileOverride = QStringLiteral(
    R"({"connection-test-url":"http://example.com","chain-status":"extra_security",)"
    R"("extra-security":{"mode":"warp"},"tls-tricks":{"enable-fragment":true}})");

// A store in a folder of its own with a few options set, as after some use.
struct Fixture {
    Fixture() {
        store = *PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store),
                                         platformFoldersProvider.overrideWithValue(PlatformFolders::under(dir.path()))},
            &scheduler);
        // Set through the notifiers before a benchmark first reads the document, so what is
        // measured includes these values.
        container->notifier(settings::ConfigOptions::serviceMode)->update(ServiceMode::tun);
        container->notifier(settings::ConfigOptions::mixedPort)->update(2080);
        container->notifier(settings::ConfigOptions::tlsFragmentSize)->update(OptionalRange{5, 50});
        container->notifier(settings::ConfigOptions::unblockerPsiphonRegion)->update(PsiphonRegion::germany);
    }
    // Declaration order matters: members are destroyed in reverse, so the container goes first,
    // while the scheduler it was given by address, the store and the folder still exist.
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store;
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
};

void BM_BuildDocument(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        // Marks the document stale so that the read below builds it again; otherwise later passes
        // could time the fetching of a finished document.
        f.container->invalidate(settings::ConfigOptions::singboxConfigOptions);
        benchmark::DoNotOptimize(f.container->read(settings::ConfigOptions::singboxConfigOptions));
    }
}
BENCHMARK(BM_BuildDocument)->Unit(benchmark::kMicrosecond);

void BM_DocumentToJson(benchmark::State& state) {
    Fixture f;
    // Read once outside the loop: only the conversion to JSON and the dump to text are timed.
    const auto document = f.container->read(settings::ConfigOptions::singboxConfigOptions);
    for (auto _ : state) benchmark::DoNotOptimize(document.toJson().dump());
}
BENCHMARK(BM_DocumentToJson)->Unit(benchmark::kMicrosecond);

void BM_ApplyProfileOverride(benchmark::State& state) {
    Fixture f;
    // Constant and made before the loop, so each pass merges into the same input, not into the
    // result of the pass before.
    const auto json = f.container->read(settings::ConfigOptions::singboxConfigOptions).toJson();
    for (auto _ : state) benchmark::DoNotOptimize(applyProfileOverride(json, profileOverride));
}
BENCHMARK(BM_ApplyProfileOverride)->Unit(benchmark::kMicrosecond);

// The whole of a connect's document step: read, write JSON, merge, read back strictly.
void BM_FullOptionsOverrided(benchmark::State& state) {
    Fixture f;
    // Nothing is invalidated between passes here, unlike in BM_BuildDocument, so whatever the
    // container keeps from one call is there for the next.
    const auto repository = f.container->read(configOptionRepositoryProvider);
    for (auto _ : state) benchmark::DoNotOptimize(repository->fullOptionsOverrided(profileOverride));
}
BENCHMARK(BM_FullOptionsOverrided)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Created before the benchmarks run and alive until they end; no widgets are shown, so the
    // core application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
