// The profile list with 10,000 stored profiles: opening it (the first painted frame that shows
// rows, the longest stall of the event loop until then), and the longest frame while scrolling
// through the whole list. Goals: rows on screen within 100 ms, no frame over 16 ms.

#include "core/localization/translations_loader.h"
#include "features/profile/widget/profile_tile_delegate.h"
#include "features/profile/widget/profiles_list_model.h"
#include "profile_bench_store.h"
#include "bench_support.h"

#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>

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

// Counts the paints of a list's viewport that had rows to show.
class RowPaints : public QObject {
public:
    RowPaints(QListView* view) : _view(view) { view->viewport()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && _view->model()->rowCount() > 0) ++count;
        return false;
    }

private:
    QListView* _view;
};

// Opening the list as the page does: subscribing to the live list query (which reads and maps
// away from the event loop) and showing the window, then turning the event loop as the app does
// (no forced paints) until a frame with rows has been painted. The time to that frame is what the
// user waits for; the longest turn of the loop in between is the longest stall.
void BM_FirstPaintOf10000Profiles(benchmark::State& state) {
    bench::store();
    double rowsShown = 0, longestStall = 0;
    for (auto _ : state) {
        // The list of the previous opening is freed on a worker: done, as between two openings
        // by a user, before this one.
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
        ListWindow w;
        RowPaints painted(w.view);
        QElapsedTimer t;
        t.start();
        // As the repository does: rows read and mapped away from the event loop.
        auto subscription = bench::store().dao.watchAllProfiles(
            ProfilesSort::lastUpdate, SortMode::descending,
            [&](const db::DbResult<ProfileDataSource::ProfilesOrReason>& profiles) {
                if (!profiles || !*profiles) qFatal("the list failed");
                w.model.setProfiles(**profiles);
            });
        w.window.show();
        double stall = t.nsecsElapsed() / 1e6;
        // Each turn handles what is pending and returns: its length is work done on the loop.
        while (painted.count == 0) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            stall = std::max(stall, turn.nsecsElapsed() / 1e6);
            if (painted.count == 0) QThread::msleep(1);
        }
        rowsShown += t.nsecsElapsed() / 1e6;
        longestStall = std::max(longestStall, stall);
        subscription.close();
    }
    // For comparison: the same query and mapping run on the event loop, as the list once did.
    QElapsedTimer t;
    t.start();
    auto rows = bench::store().dao.getAll(ProfilesSort::lastUpdate, SortMode::descending, QDateTime::currentDateTimeUtc());
    state.counters["query_ms"] = t.nsecsElapsed() / 1e6;
    t.restart();
    auto mapped = toEntities(rows.value());
    state.counters["mapping_ms"] = t.nsecsElapsed() / 1e6;
    ListWindow fresh;
    fresh.window.show();
    t.restart();
    fresh.model.setProfiles(std::move(*mapped));
    state.counters["model_ms"] = t.nsecsElapsed() / 1e6;
    t.restart();
    fresh.view->viewport()->repaint();
    QCoreApplication::processEvents();
    state.counters["paint_ms"] = t.nsecsElapsed() / 1e6;
    state.counters["rows_on_screen_ms"] = rowsShown / double(state.iterations());
    bench::reportPageFigures(state, longestStall);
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
    bench::reportPageFigures(state, longest);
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
