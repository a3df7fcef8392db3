// The profile list with 10,000 stored profiles: from the ordered list query to the first painted
// frame of the list (query, rows to profiles, model, first paint), and the longest frame while
// scrolling through the whole list. Goals: first paint under 100 ms, no frame over 16 ms.

#include "core/localization/translations_loader.h"
#include "features/profile/widget/profile_tile.h"
#include "profile_bench_store.h"
#include "bench_support.h"

#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

using namespace zarvo;

namespace {

std::vector<ProfileEntity> listed() {
    auto rows = bench::store().dao.getAll(ProfilesSort::lastUpdate, SortMode::descending, QDateTime::currentDateTimeUtc());
    if (!rows) qFatal("list query failed");
    auto entities = toEntities(*rows);
    if (!entities) qFatal("mapping failed");
    return std::move(*entities);
}

struct ListWindow {
    QWidget window;
    ProfilesListModel model;
    ProfileTileDelegate delegate;
    QListView* view = makeProfilesListView(&window, &model, &delegate);

    ListWindow() {
        auto texts = loadTranslations(AppLocale::en);
        if (texts) delegate.setTexts(*texts);
        window.resize(900, 700);
        view->setGeometry(0, 0, 900, 700);
    }
};

void BM_FirstPaintOf10000Profiles(benchmark::State& state) {
    bench::store();
    double longest = 0, total = 0, query = 0;
    for (auto _ : state) {
        ListWindow w;
        QElapsedTimer t;
        t.start();
        auto profiles = listed();
        query += t.nsecsElapsed() / 1e6;
        w.model.setProfiles(std::move(profiles));
        w.window.show();
        w.view->viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        longest = std::max(longest, ms);
        total += ms;
    }
    state.counters["first_paint_ms"] = total / double(state.iterations());
    state.counters["of_which_query_ms"] = query / double(state.iterations());
    state.counters["longest_first_paint_ms"] = longest;
}
BENCHMARK(BM_FirstPaintOf10000Profiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollThrough10000Profiles(benchmark::State& state) {
    ListWindow w;
    w.model.setProfiles(listed());
    w.window.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = w.view->verticalScrollBar();
    double longest = 0;
    for (auto _ : state) {
        for (int step = 0; step < 200; ++step) {
            QElapsedTimer t;
            t.start();
            bar->setValue((bar->value() + bar->maximum() / 200 + 37) % std::max(1, bar->maximum()));
            w.view->viewport()->repaint();
            QCoreApplication::processEvents();
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
        }
    }
    state.counters["longest_scroll_frame_ms"] = longest;
}
BENCHMARK(BM_ScrollThrough10000Profiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// A new emission of the whole list with one profile's figures changed: one row repainted.
void BM_UpdateOneOf10000Profiles(benchmark::State& state) {
    ListWindow w;
    auto profiles = listed();
    w.model.setProfiles(profiles);
    w.window.show();
    QCoreApplication::processEvents();
    double longest = 0;
    qint64 used = 0;
    for (auto _ : state) {
        auto next = profiles;
        RemoteProfileEntity renamed = *next[0].asRemote();
        renamed.name = QStringLiteral("Renamed %1").arg(++used);
        next[0] = ProfileEntity(std::move(renamed));
        QElapsedTimer t;
        t.start();
        w.model.setProfiles(std::move(next));
        QCoreApplication::processEvents();
        longest = std::max(longest, t.nsecsElapsed() / 1e6);
    }
    state.counters["longest_update_ms"] = longest;
}
BENCHMARK(BM_UpdateOneOf10000Profiles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench::runWidgetBenchmarks(argc, argv); }
