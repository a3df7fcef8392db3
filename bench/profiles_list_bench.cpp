// The profiles page of the running app (its real start-up, container and window) with 10,000
// stored profiles: going to the page until a frame with rows is painted (goal: 100 ms, the longest
// stall on the way counted too), and the longest frame while scrolling through the whole list
// (goal: 16 ms). Reports `rows_on_screen_ms`, `longest_stall_ms` and `process_rss_mb`.
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core/directories/app_directories.h"
#include "features/profile/overview/profiles_page.h"
#include "features/profile/widget/profiles_list_model.h"
#include "profile_bench_store.h"
#include "running_app.h"
#include "ui/theme/theme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QThread>

#include <memory>

using namespace zarvo;

namespace {

// The app with kStored profiles in its database (no update interval: no download is due), made
// once and closed before the application object goes.
std::unique_ptr<bench::RunningApp> running;

bench::RunningApp& app() {
    if (!running)
        running = std::make_unique<bench::RunningApp>(R"({"intro_completed": true, "locale": "en"})", [](const QString& home) {
            const QString folder = AppDirectories::getDatabaseDirectory(PlatformFolders::under(home));
            QDir().mkpath(folder);
            db::Db database(QDir(folder).filePath(QString::fromLatin1(db::Db::fileName)));
            bench::seedProfiles(database, /*withIntervals=*/false);
        });
    return *running;
}

// Counts the paints of a list's viewport that had rows to show.
class RowPaints : public QObject {
public:
    explicit RowPaints(QListView* view) : _view(view) { view->viewport()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && _view->model()->rowCount() > 0) ++count;
        return false;
    }

private:
    QListView* _view;
};

// From the home page to the profiles page, as a tap on the rail does, turning the event loop as
// the app does (no forced paints) until a frame with rows has been painted. The time to that frame
// is what the user waits for; the longest turn of the loop on the way is the longest stall.
void BM_ProfilesPageWith10000Profiles(benchmark::State& state) {
    auto& running = app();
    if (!running.ok) {
        state.SkipWithError("the app did not start");
        return;
    }
    double rowsShown = 0, longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        running.open<QWidget>(QStringLiteral("/home"));
        bench::spinUntil([] { return false; }, 300);  // the previous page is gone, its list freed
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        running.app()->router()->go(QStringLiteral("/profiles"));
        double stall = t.nsecsElapsed() / 1e6;
        ProfilesPage* page = nullptr;
        std::unique_ptr<RowPaints> painted;
        // The page (itself, or inside the frame the router shows it in), followed from before its
        // first paint.
        const auto findPage = [&] {
            if (page) return;
            QWidget* current = running.app()->router()->currentPage();
            page = qobject_cast<ProfilesPage*>(current);
            if (!page && current) page = current->findChild<ProfilesPage*>();
            if (page) painted = std::make_unique<RowPaints>(page->list());
        };
        findPage();
        while (!painted || painted->count == 0) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            stall = std::max(stall, turn.nsecsElapsed() / 1e6);
            findPage();
            if (!painted || painted->count == 0) QThread::msleep(1);
            if (t.elapsed() > 30'000) {
                state.SkipWithError("no rows were painted");
                return;
            }
        }
        rowsShown += t.nsecsElapsed() / 1e6;
        longestStall = std::max(longestStall, stall);
        if (page->model()->rowCount() != bench::kStored) state.SkipWithError("not every profile is listed");
    }
    state.counters["rows_on_screen_ms"] = rowsShown / double(state.iterations());
    bench::reportPageFigures(state, longestStall);
}
BENCHMARK(BM_ProfilesPageWith10000Profiles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Scrolling the page's list through all 10,000 profiles in 200 steps: the longest frame.
void BM_ScrollThrough10000Profiles(benchmark::State& state) {
    auto& running = app();
    auto* page = running.ok ? running.open<ProfilesPage>(QStringLiteral("/profiles")) : nullptr;
    if (!page || !bench::spinUntil([&] { return page->model()->rowCount() == bench::kStored; })) {
        state.SkipWithError("the profiles page did not list the profiles");
        return;
    }
    bench::spinUntil([] { return false; }, 500);  // the list laid out
    QListView* view = page->list();
    QScrollBar* bar = view->verticalScrollBar();
    double longest = 0;
    for (auto _ : state) {
        for (int step = 0; step < 200; ++step) {
            QElapsedTimer t;
            t.start();
            bar->setValue((bar->value() + bar->maximum() / 200 + 37) % std::max(1, bar->maximum()));
            view->viewport()->repaint();
            QCoreApplication::processEvents();
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
        }
    }
    state.counters["longest_frame_ms"] = longest;
    bench::reportPageFigures(state, longest);
}
BENCHMARK(BM_ScrollThrough10000Profiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ui::Animations::setEnabled(false);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    running.reset();
    return 0;
}
