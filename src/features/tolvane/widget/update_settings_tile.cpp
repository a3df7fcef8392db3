/*
 * Shows the state of the update check as one settings tile and starts a check or a download from
 * it. Two subscriptions feed it: the app info gives the running version, the update provider gives
 * the state, and both end in refresh(), which rebuilds the tile from the stored copies. Clicks
 * read the same stored state, so the tile does what its subtitle offers.
 */
#include "features/tolvane/widget/update_settings_tile.h"

#include "core/app_info/app_info.h"
#include "core/state/view_subscription.h"
#include "features/tolvane/widget/update_view_parts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/widget/progress_ring.h"
#include "utils/detached_task.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zarvo {

using namespace update_view_parts;

UpdateSettingsTile::UpdateSettingsTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("updateSettingsTile"));
    _spinner = new ui::ProgressRing(18, this);
    _spinner->setObjectName(QStringLiteral("updateSpinner"));
    // Hidden explicitly, so showing the tile does not bring the ring up; refresh() shows it during
    // a check.
    _spinner->hide();
    layout()->addWidget(_spinner);
    _check = new QPushButton(QStringLiteral("Проверить"), this);
    _check->setObjectName(QStringLiteral("updateCheck"));
    _check->setProperty("role", QStringLiteral("textButton"));
    _check->setCursor(Qt::PointingHandCursor);
    layout()->addWidget(_check);
    // This button checks even when a newer version is known; a click elsewhere on the tile
    // downloads it then.
    connect(_check, &QPushButton::clicked, this, [this] { startDetached(updater(_container)->check()); });
    connect(this, &QPushButton::clicked, this, [this] {
        const auto info = _update.value();
        if (info && info->isNewer())
            startDetached(updater(_container)->openDownload());
        else
            startDetached(updater(_container)->check());
    });
    state::observe(this, container, appInfoProvider, [this](const auto&, const state::AsyncValue<AppInfoEntity>& app) {
        // While the app info is loading or has failed, the last known version is kept; before the
        // first value it is empty.
        if (const auto* value = app.valueOrNull()) _running = value->version;
        refresh();
    });
    state::observe(this, container, zarvoUpdateProvider, [this](const auto&, const ZarvoUpdateState& update) {
        _update = update;
        refresh();
    });
    watchTexts();
}

// The order of the cases matters: a running check wins over everything, and an error is reported
// just when there is no release info. If info is present along with an error, the tile goes on
// showing that info.
void UpdateSettingsTile::refresh() {
    setTitle(QStringLiteral("Обновления"));
    const auto info = _update.value();
    const bool loading = _update.release.isLoading();
    const bool newer = info && info->isNewer();
    if (loading)
        setSubtitle(QStringLiteral("проверяю…"));
    else if (!info && _update.release.hasError())
        setSubtitle(QStringLiteral("не удалось проверить — нет связи с GitHub"));
    else if (!info)
        setSubtitle(QStringLiteral("версия ") + _running + QStringLiteral(" · проверка при запуске и каждые 12 часов"));
    else if (newer)
        setSubtitle(QStringLiteral("доступна ") + info->latest + QStringLiteral(", у вас ") + info->current +
                    QStringLiteral(" — нажмите, чтобы обновить"));
    else
        setSubtitle(QStringLiteral("версия ") + _running + QStringLiteral(" — последняя · проверка каждые 12 часов"));
    // Depends on the info alone, so the update icon can stand next to the "checking" text.
    setLeading(newer ? QStringLiteral("system_update") : QStringLiteral("verified"));
    // The constructor makes both widgets before it subscribes, so one null check covers the pair.
    if (_spinner) {
        _spinner->setVisible(loading);
        _check->setVisible(!loading);
    }
}

}  // namespace zarvo
