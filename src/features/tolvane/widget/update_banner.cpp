/*
 * Shows an available update as a band with icon, texts, download progress and two buttons. The
 * constructor builds the widgets once, then subscribes to zarvoUpdateProvider; from there
 * present() turns each delivered state into texts and visibility. The buttons change nothing in
 * the banner themselves: they call the updater.
 */
#include "features/tolvane/widget/update_banner.h"

#include "core/state/view_subscription.h"
#include "features/tolvane/widget/update_view_parts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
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
    // Factor 1.0 keeps the size, so this call just makes the title bold.
    scaleFont(_title, 1.0, true);
    _body = wrappingLabel(band, QStringLiteral("updateBody"));
    scaleFont(_body, 0.85);
    column->addWidget(_title);
    column->addWidget(_body);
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
    // The range matches the whole percent that present() computes.
    _bar->setRange(0, 100);
    _bar->setTextVisible(false);
    _bar->setFixedSize(72, 4);
    progress->addWidget(_percent);
    progress->addWidget(_bar);
    row->addWidget(_progressBox, 0, Qt::AlignVCenter);

    _update = new QPushButton(QStringLiteral("Обновить"), band);
    _update->setObjectName(QStringLiteral("updateButton"));
    _update->setCursor(Qt::PointingHandCursor);
    row->addWidget(_update, 0, Qt::AlignVCenter);
    // The download runs detached, so the click handler returns without waiting for it.
    connect(_update, &QPushButton::clicked, this, [this] { startDetached(updater(_container)->openDownload()); });

    _later = new QToolButton(band);
    _later->setObjectName(QStringLiteral("updateLater"));
    _later->setToolTip(QStringLiteral("Позже"));
    _later->setAccessibleName(QStringLiteral("Позже"));
    _later->setAutoRaise(true);
    _later->setCursor(Qt::PointingHandCursor);
    row->addWidget(_later, 0, Qt::AlignTop);
    // Dismisses the version that present() put on screen last, not whatever is newest at the time
    // of the click.
    connect(_later, &QToolButton::clicked, this, [this] { updater(_container)->dismiss(_latest); });

    paintIcons();
    // Hidden before subscribing, so the banner takes no room until a state with an offer comes in.
    QWidget::hide();
    state::observe(this, container, zarvoUpdateProvider,
                   [this](const auto&, const ZarvoUpdateState& update) { present(update); });
}

void UpdateBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are pixmaps drawn in a fixed ink, so a palette change leaves them in the old
    // colour until they are drawn again. The check covers events that come before the constructor
    // has made the labels.
    if (_icon && event->type() == QEvent::PaletteChange) paintIcons();
}

void UpdateBanner::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    _icon->setPixmap(ui::Icons::icon(QStringLiteral("system_update"), ink, 20).pixmap(20, 20));
    _later->setIcon(ui::Icons::icon(QStringLiteral("close"), ink, 18));
    _later->setIconSize(QSize(18, 18));
}

// Without an offer the old texts stay in the hidden widgets; the next offer overwrites them before
// the banner is shown again.
void UpdateBanner::present(const ZarvoUpdateState& update) {
    if (!update.offersUpdate()) {
        setVisible(false);
        return;
    }
    // value() is dereferenced unchecked: this relies on offersUpdate() being false when there is
    // no release info.
    const ZarvoUpdateInfo info = *update.value();
    _latest = info.latest;
    _title->setText(QStringLiteral("Доступна версия ") + info.latest);
    _body->setText(QStringLiteral("У вас ") + info.current + QStringLiteral(". ") +
                   QStringLiteral("Обновится прямо здесь: скачаю и перезапущу приложение."));
    // Empty progress means no download and 1.0 a finished one; in both cases the button is back in
    // place of the bar.
    const bool downloading = update.progress && *update.progress < 1.0;
    if (downloading) {
        // Rounded to the nearest percent: 0.426 gives 43, and 0.996 already reads 100% while the
        // bar is still shown.
        const int percent = static_cast<int>(std::lround(*update.progress * 100));
        _percent->setText(QString::number(percent) + QLatin1Char('%'));
        _bar->setValue(percent);
    }
    _progressBox->setVisible(downloading);
    _update->setVisible(!downloading);
    setVisible(true);
}

}  // namespace zarvo
