/*
 * Shows a level's icon and title, fades the "Final IP" mark in and out, and hosts the mode menu on
 * levels that have a layer. Translations reach the labels through retranslate(), and the chain
 * status reaches the mark through showFinalIp(). Colours come from the palette: restyle() redraws
 * the icon and asks for a repaint, in which paintEvent() works out the bar's fill again. _placed
 * separates the first status, shown at once, from later ones, which may fade.
 */
#include "features/chain/widget/chain_timeline_header.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/chain/widget/chain_mode_menu.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "utils/error_presenter.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace zarvo {

using ChainOptions = singbox::ConfigOptions;

namespace {

constexpr std::chrono::milliseconds kFinalIpFade{500};

}  // namespace

ChainTimelineHeader::ChainTimelineHeader(state::Container& container, ChainTimelineLevel level, QWidget* parent)
    : QWidget(parent), _container(container), _level(level) {
    setObjectName(QStringLiteral("chainTimelineHeader.") + chainTimelineLevelName(level));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // Spacing items, unlike a layout's margins, change sides with the layout's direction.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addSpacing(8);
    _icon = new QLabel(this);
    _icon->setFixedSize(20, 20);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setProperty("role", QStringLiteral("titleMedium"));
    _title->setTextFormat(Qt::PlainText);
    // Ignoring the title's own width keeps a long title from widening the header; it gets the
    // space left over by stretch.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _finalIp = new QLabel(this);
    _finalIp->setObjectName(QStringLiteral("finalIp"));
    _finalIp->setProperty("role", QStringLiteral("labelMedium"));
    _finalIp->setProperty("tone", QStringLiteral("finalIp"));
    _finalIp->setTextFormat(Qt::PlainText);
    // An opacity effect, unlike hiding the label, keeps its place in the row, so the title and
    // menu don't move when the mark appears.
    _finalIpEffect = new QGraphicsOpacityEffect(_finalIp);
    _finalIpEffect->setOpacity(0.0);
    _finalIp->setGraphicsEffect(_finalIpEffect);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_title, 1, Qt::AlignVCenter);
    row->addWidget(_finalIp, 0, Qt::AlignVCenter);
    // A level without a layer has no menu and gets a gap at the end instead.
    if (const auto type = chainTypeOf(level)) {
        _menu = new ChainModeMenu(container, *type, this);
        row->addWidget(_menu, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(12);
    }
    // The icon needs no translations, so it is drawn before the observers are set up.
    restyle();

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        retranslate();
    });
    state::observe(this, container, ChainOptions::chainStatus, [this](const auto&, const ChainStatus& status) {
        // _placed is passed as the animate flag and set only afterwards: the first status is
        // placed without a fade, later ones fade.
        showFinalIp(showsFinalIp(_level, status), _placed);
        _placed = true;
    });
}

void ChainTimelineHeader::retranslate() {
    _title->setText(present(_level, textLookup(_texts)).first);
    _finalIp->setText(textLookup(_texts)(QStringLiteral("pages.settings.chain.finalIp")));
}

void ChainTimelineHeader::restyle() {
    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    _icon->setPixmap(ui::Icons::icon(chainTimelineLevelIcon(_level), scheme.onSurfaceVariant, 20).pixmap(20, 20));
    update();
}

void ChainTimelineHeader::showFinalIp(bool shown, bool animate) {
    // An unchanged state is skipped, but not on the first call: a first "hidden" equals the
    // initial false, and the opacity is still set.
    if (shown == _finalIpShown && _placed) return;
    _finalIpShown = shown;
    const int ms = animate ? ui::Animations::ms(kFinalIpFade) : 0;
    const double target = shown ? 1.0 : 0.0;
    if (ms == 0) {
        _finalIpEffect->setOpacity(target);
        return;
    }
    auto* fade = new QPropertyAnimation(_finalIpEffect, "opacity", this);
    fade->setDuration(ms);
    // Starting from the current opacity lets a change in mid-fade turn round smoothly. Starting a
    // property animation on the same property stops the one still running, which then deletes
    // itself.
    fade->setStartValue(_finalIpEffect->opacity());
    fade->setEndValue(target);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChainTimelineHeader::changeEvent(QEvent* event) {
    // The icon's pixmap has its colour baked in, so a new palette calls for a new pixmap.
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

void ChainTimelineHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::ColorScheme scheme = ui::schemeOfPalette(palette());
    const QColor fill = scheme.dark ? scheme.surfaceContainerHigh : ui::withAlpha(scheme.shadow, 31);
    // Square on the start side, fully round on the end side.
    const QRectF box(rect());
    const qreal r = box.height() / 2;
    QPainterPath shape;
    // The path is drawn by hand and isn't mirrored by Qt, so each direction has its own outline.
    if (layoutDirection() == Qt::RightToLeft) {
        shape.moveTo(box.right(), box.top());
        shape.lineTo(box.left() + r, box.top());
        shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 180);
        shape.lineTo(box.right(), box.bottom());
    } else {
        shape.moveTo(box.left(), box.top());
        shape.lineTo(box.right() - r, box.top());
        // Qt counts angles anticlockwise from three o'clock: 90 is the top, and a sweep of -180
        // passes the right side to the bottom, while +180 above passes the left. In a bar 300 wide
        // and 32 high, r is 16, the top edge ends at 284 and the arc's square spans 268 to 300.
        shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -180);
        shape.lineTo(box.left(), box.bottom());
    }
    shape.closeSubpath();
    painter.fillPath(shape, fill);
}

}  // namespace zarvo
