// The per-app page of the running app (its real start-up and window, on the desktop's own list of
// installed applications) while the user imports a backup of 10,000 packages from the clipboard:
// the menu's "import from clipboard", the confirmation, the write and the page's next frame.
// Prints the longest event-loop stall from the confirmation to the settled frame (goal: under
// 16 ms) and the process's memory (`longest_stall_ms`, `process_rss_mb`).
//
// Build the tavrik-core target too: the core library is loaded from the executable's folder.

#include "core/db/db_provider.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/per_app_proxy/overview/per_app_proxy_page.h"
#include "running_app.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/theme/theme.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace zarvo;
using bench::spinUntil;

constexpr int kPackages = 10'000;

QString backupDocument(int round) {
    PerAppProxyBackup backup;
    for (int i = 0; i < kPackages; ++i) {
        const QString name = QStringLiteral("com.example.r%1.app%2").arg(round).arg(i);
        (i % 5 == 0 ? backup.include.deselected : backup.include.selected) << name;
    }
    return backup.toDocument();
}

void BM_PerAppImportWithThePageOpen(benchmark::State& state) {
    bench::RunningApp running(R"({"intro_completed": true, "locale": "en", "per_app_proxy_mode": "include"})");
    if (!running.ok) {
        state.SkipWithError("the app did not start");
        return;
    }
    auto* page = running.open<PerAppProxyPage>(QStringLiteral("/settings/routing-options/per-app-proxy"));
    if (!page) {
        state.SkipWithError("the per-app page did not open");
        return;
    }
    bench::PaintCounter painted;
    running.app()->installEventFilter(&painted);
    for (QWidget* w : running.app()->findChildren<QWidget*>()) w->installEventFilter(&painted);
    const auto db = running.container().read(dbProvider);
    const auto store = running.container().read(appProxyDataSourceProvider);
    auto* importAction = page->optionsMenu()->findChild<QAction*>(QStringLiteral("import.clipboard"));
    if (!importAction) {
        state.SkipWithError("no import action");
        return;
    }
    int round = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QGuiApplication::clipboard()->setText(backupDocument(++round));
        bool written = false;
        const auto seen = QObject::connect(db.get(), &db::Db::tableChanged, [&](const QString& table) {
            if (table == u"app_proxy_entries") written = true;
        });
        importAction->trigger();
        QPushButton* confirm = nullptr;
        spinUntil([&] {
            auto* top = running.app()->overlayLayer()->top();
            confirm = top ? top->findChild<QPushButton*>(QStringLiteral("positive")) : nullptr;
            return confirm && confirm->isVisible();
        });
        if (!confirm) {
            state.SkipWithError("no confirmation");
            return;
        }
        bench::spinUntilSettled(painted, [] { return true; }, 300);
        state.ResumeTiming();

        bench::StallMeter stalls;
        stalls.start();
        confirm->click();
        const bool done = bench::spinUntilSettled(painted, [&] { return written; }, 300);
        longest = std::max(longest, stalls.longestMs());
        QObject::disconnect(seen);
        state.PauseTiming();
        const auto stored = store->getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include);
        if (!done || !stored || stored->size() != kPackages * 4 / 5) {
            state.SkipWithError("the backup was not imported");
            return;
        }
        state.ResumeTiming();
    }
    bench::reportPageFigures(state, longest);
    std::printf("per-app page: importing a backup of %d packages, longest stall %.1f ms (goal 16 ms); process at %.1f MiB\n",
                kPackages, longest, bench::residentMiB());
}
BENCHMARK(BM_PerAppImportWithThePageOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ui::Animations::setEnabled(false);
    return bench::runWidgetBenchmarks(argc, argv);
}
