/*
 * Shows the stored URL-test interval as a rounded-down duration and lets the user change it with a
 * slider. The row refreshes when the stored value changes, so `pick` only writes the setting and
 * never touches the subtitle itself. The same duration text serves the subtitle and the slider's
 * label.
 */
#include "features/settings/widget/url_test_interval_tile.h"

#include "core/state/view_subscription.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <algorithm>

namespace zarvo {

namespace {

using Options = singbox::ConfigOptions;
using std::chrono::seconds;

}  // namespace

// Units are tried from the largest down and the remainder is dropped: 90 s gives one minute and
// 90000 s gives one day. A negative duration counts as zero.
QString approximateDuration(seconds duration, const Translations& texts) {
    const auto& interval = texts.common().interval();
    const qint64 s = std::max<qint64>(duration.count(), 0);
    if (s >= 86400) return interval.day(int(s / 86400));
    if (s >= 3600) return interval.hour(int(s / 3600));
    if (s >= 60) return interval.minute(int(s / 60));
    // The plural texts leave zero empty.
    if (s == 0) return QStringLiteral("0");
    return interval.second(int(s));
}

// ---- URL-test interval ---------------------------------------------------------------------------

UrlTestIntervalTile::UrlTestIntervalTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.urlTestInterval"), parent) {
    setObjectName(QStringLiteral("urlTestInterval"));
    setLeading(QStringLiteral("timer"));
    state::observe(this, container, Options::urlTestInterval, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

void UrlTestIntervalTile::refresh() {
    if (texts()) setSubtitle(approximateDuration(_container.read(Options::urlTestInterval), *texts()));
}

// Everything needed after the wait is held in locals, so the code that runs once the slider closes
// does not touch the tile, which may be gone by then.
QCoro::Task<> UrlTestIntervalTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto texts = dialogs->texts();
    const auto interval = container.notifier(Options::urlTestInterval);
    // The stored seconds are cut to whole minutes and forced into the slider's range: 30 s starts
    // at 0, and 7200 s, which is 120 minutes, starts at 60.
    const qint64 minutes = std::clamp<qint64>(container.read(Options::urlTestInterval).count() / 60, 0, 60);
    auto sliding = dialogs->showSettingSlider(
        ui::textAt(*texts, u"pages.settings.general.urlTestInterval"), double(minutes), [interval] { interval->reset(); },
        [texts](double m) { return approximateDuration(std::chrono::minutes(qint64(m)), *texts); });
    const std::optional<double> chosen = co_await sliding;
    // No result leaves the setting as it is. A fractional position is cut to whole minutes, so
    // 12.7 stores 12.
    if (chosen) interval->update(std::chrono::minutes(qint64(*chosen)));
}

}  // namespace zarvo
