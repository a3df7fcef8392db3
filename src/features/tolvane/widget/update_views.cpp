/*
 * Draws the update state in three places: an offer banner, an error hint and a settings tile. Each
 * constructor builds its widgets first and then subscribes to zarvoUpdateProvider, because the
 * callbacks write straight into those widgets. The banner and the hint work from the state they
 * are handed, while the tile stores a copy that its click handler reads later. User actions go the
 * other way, through updater() to the notifier, and views change when a new state is delivered.
 */
#include "features/tolvane/widget/update_views.h"

#include "core/app_info/app_info.h"
#include "core/state/view_subscription.h"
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

namespace {

// Plain text keeps version strings and error messages from being read as markup.
QLabel* wrappingLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Works from the current font: 0.85 turns 10 points into 8.5, and a second call would shrink it
// further. It needs a font sized in points, since pointSizeF() is -1 for one sized in pixels. The
// weight is set either way, so the default takes bold off.
void scaleFont(QWidget* widget, qreal factor, bool bold = false) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    widget->setFont(font);
}

// Looks the notifier up at each call, so the views hold no pointer to it between clicks.
std::shared_ptr<ZarvoUpdateNotifier> updater(state::Container& container) { return container.notifier(zarvoUpdateProvider); }

}  // namespace

UpdateBanner::UpdateBanner(state::Container& container, QWidget* parent) : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("updateBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("updateBand"));
    band->setProperty("role", QStringLiteral("card"));
    band->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(band);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    _icon = new QLabel(band);
    _icon->setObjectName(QStringLiteral("updateIcon"));
    row->addWidget(_icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    _title = wrappingLabel(band, QStringLiteral("updateTitle"));
    scaleFont(_title, 1.0, true);
    _body = wrappingLabel(band, QStringLiteral("updateBody"));
    scaleFont(_body, 0.85);
    column->addWidget(_title);
    column->addWidget(_body);
    // The text column alone has a stretch factor, so it takes the spare width and the progress box
    // and buttons stay at the right edge.
    row->addLayout(column, 1);

    _progressBox = new QWidget(band);
    _progressBox->setObjectName(QStringLiteral("updateProgress"));
    auto* progress = new QVBoxLayout(_progressBox);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    _percent = new QLabel(_progressBox);
    _percent->setObjectName(QStringLiteral("updatePercent"));
    _percent->setAlignment(Qt::AlignCenter);
    _bar = new QProgressBar(_progressBox);
    _bar->setObjectName(QStringLiteral("updateBar"));
    _bar->setRange(0, 100);
    // The number is shown by the label above, as the bar is just 4 pixels high.
    _bar->setTextVisible(false);
    _bar->setFixedSize(72, 4);
    progress->addWidget(_percent);
    progress->addWidget(_bar);
    row->addWidget(_progressBox, 0, Qt::AlignVCenter);

    _update = new QPushButton(QStringLiteral("Обновить"), band);
    _update->setObjectName(QStringLiteral("updateButton"));
    _update->setCursor(Qt::PointingHandCursor);
    row->addWidget(_update, 0, Qt::AlignVCenter);
    // openDownload() is started without waiting; its progress shows up through the state passed to
    // present().
    connect(_update, &QPushButton::clicked, this, [this] { startDetached(updater(_container)->openDownload()); });

    _later = new QToolButton(band);
    _later->setObjectName(QStringLiteral("updateLater"));
    _later->setToolTip(QStringLiteral("Позже"));
    _later->setAccessibleName(QStringLiteral("Позже"));
    _later->setAutoRaise(true);
    _later->setCursor(Qt::PointingHandCursor);
    row->addWidget(_later, 0, Qt::AlignTop);
    // _latest is read at the click, so it names the version the user is looking at. It is empty
    // before the first offer, but the button is hidden with the banner then.
    connect(_later, &QToolButton::clicked, this, [this] { updater(_container)->dismiss(_latest); });

    // Must come after both _icon and _later are made, as it writes to each.
    paintIcons();
    // An explicit hide also keeps the banner from appearing along with its parent before an offer
    // is known.
    QWidget::hide();
    state::observe(this, container, zarvoUpdateProvider,
                   [this](const auto&, const ZarvoUpdateState& update) { present(update); });
}

// Passes the event to the base class first, then redraws the icons, whose colour is baked into
// their pixmaps.
void UpdateBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (_icon && event->type() == QEvent::PaletteChange) paintIcons();
}

void UpdateBanner::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    _icon->setPixmap(ui::Icons::icon(QStringLiteral("system_update"), ink, 20).pixmap(20, 20));
    _later->setIcon(ui::Icons::icon(QStringLiteral("close"), ink, 18));
    _later->setIconSize(QSize(18, 18));
}

// Sets the whole banner from one state, so calls may come in any order and repeat. The banner is
// shown last, when its texts and the choice between bar and button are already right.
void UpdateBanner::present(const ZarvoUpdateState& update) {
    if (!update.offersUpdate()) {
        setVisible(false);
        return;
    }
    // Reached just with an offer; the dereference counts on an offer always carrying its release
    // info.
    const ZarvoUpdateInfo info = *update.value();
    _latest = info.latest;
    _title->setText(QStringLiteral("Доступна версия ") + info.latest);
    _body->setText(QStringLiteral("У вас ") + info.current + QStringLiteral(". ") +
                   QStringLiteral("Обновится прямо здесь: скачаю и перезапущу приложение."));
    // The optional is tested before it is read. Progress 0 counts as downloading and shows "0%";
    // 1.0 does not, so the bar gives way to the button.
    const bool downloading = update.progress && *update.progress < 1.0;
    if (downloading) {
        // lround avoids plain truncation: 0.29 * 100 may come out just under 29 and would
        // otherwise show 28.
        const int percent = static_cast<int>(std::lround(*update.progress * 100));
        _percent->setText(QString::number(percent) + QLatin1Char('%'));
        _bar->setValue(percent);
    }
    _progressBox->setVisible(downloading);
    _update->setVisible(!downloading);
    setVisible(true);
}

UpdateHint::UpdateHint(state::Container& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("updateHint"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 0, 16, 8);
    _text = wrappingLabel(this, QStringLiteral("updateHintText"));
    scaleFont(_text, 0.85);
    // The app's style sheet colours labels: the error tone follows a theme change.
    _text->setProperty("tone", QStringLiteral("error"));
    box->addWidget(_text);
    QWidget::hide();
    state::observe(this, container, zarvoUpdateProvider, [this](const auto&, const ZarvoUpdateState& update) {
        // The label is filled before it is shown; without an error it is emptied and the hint
        // gives its room back.
        _text->setText(update.error.value_or(QString()));
        setVisible(update.error.has_value());
    });
}

UpdateSettingsTile::UpdateSettingsTile(state::Container& container, QWidget* parent) : PrefTile(container, QString(), parent) {
    setObjectName(QStringLiteral("updateSettingsTile"));
    _spinner = new ui::ProgressRing(18, this);
    _spinner->setObjectName(QStringLiteral("updateSpinner"));
    // Leaves the ring to refresh(), which swaps it with the check button.
    _spinner->hide();
    layout()->addWidget(_spinner);
    _check = new QPushButton(QStringLiteral("Проверить"), this);
    _check->setObjectName(QStringLiteral("updateCheck"));
    _check->setProperty("role", QStringLiteral("textButton"));
    _check->setCursor(Qt::PointingHandCursor);
    layout()->addWidget(_check);
    // A press on this child button does not reach the tile, so the two click handlers never run
    // for the same click.
    connect(_check, &QPushButton::clicked, this, [this] { startDetached(updater(_container)->check()); });
    // Decides by the state stored last: a known newer release starts the download, while no info
    // or an up-to-date version runs a check.
    connect(this, &QPushButton::clicked, this, [this] {
        const auto info = _update.value();
        if (info && info->isNewer())
            startDetached(updater(_container)->openDownload());
        else
            startDetached(updater(_container)->check());
    });
    state::observe(this, container, appInfoProvider, [this](const auto&, const state::AsyncValue<AppInfoEntity>& app) {
        // A missing value leaves the old version in place instead of blanking the subtitle.
        if (const auto* value = app.valueOrNull()) _running = value->version;
        refresh();
    });
    state::observe(this, container, zarvoUpdateProvider, [this](const auto&, const ZarvoUpdateState& update) {
        // Stored before refresh(), which reads nothing but the members.
        _update = update;
        refresh();
    });
    watchTexts();
}

// Picks one subtitle, first match wins: checking, failed without info, no info yet, newer version,
// up to date. A failed check that still has info with a newer version therefore shows the offer,
// not the error. The offer takes the installed version from the release info, the other texts take
// it from _running.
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
    setLeading(newer ? QStringLiteral("system_update") : QStringLiteral("verified"));
    // Ring and button are exact opposites, so a second check cannot be started from the button
    // while one is loading.
    if (_spinner) {
        _spinner->setVisible(loading);
        _check->setVisible(!loading);
    }
}

}  // namespace zarvo
