/*
 * Draws a delay as a rounded pill with three signal bars and a text, all tinted with one colour
 * chosen from the delay. sizeHint and paintEvent use the same paddings, bar width and gap of 4, so
 * a change to one must be made in the other or the text will be cut. The size policy is fixed, so
 * a new delay or font has to announce a new size through updateGeometry.
 */
#include "features/tolvane/widget/ping_badge.h"

#include "features/tolvane/widget/country_view_parts.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace zarvo {

QColor pingColor(const QPalette& palette, int ms) {
    const auto scheme = ui::schemeOfPalette(palette);
    // The limits are tested in rising order and each is exclusive: 149 is still fast, 150 is slow,
    // 399 is slow and 400 is the error colour.
    if (ms <= 0) return scheme.onSurfaceVariant;
    if (ms < 150) return scheme.pingFast;
    if (ms < 400) return scheme.pingSlow;
    return scheme.error;
}

namespace {
constexpr qreal kBarWidth = 3;
constexpr qreal kBarGap = 1.5;
constexpr qreal kBarHeights[] = {7, 10, 13};
// 3 * 3 + 2 * 1.5 = 12.
constexpr int kBarsWidth = 12;  // three bars and two gaps
}  // namespace

PingBadge::PingBadge(int ms, bool compact, QWidget* parent) : QWidget(parent), _ms(ms), _compact(compact) {
    setObjectName(QStringLiteral("pingBadge"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PingBadge::setDelay(int ms) {
    if (ms == _ms) return;
    _ms = ms;
    // The width depends on the text, which changes with the delay.
    updateGeometry();
    update();
}

QFont PingBadge::textFont() const {
    QFont f = font();
    f.setPixelSize(_compact ? 11 : 12);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize PingBadge::sizeHint() const {
    const QFontMetrics metrics(textFont());
    const int padX = _compact ? 6 : 8, padY = _compact ? 2 : 4;
    // 13 is the tallest bar, so a small font cannot make the pill too low for the bars. A text 15
    // high gives 19 when compact and 23 otherwise.
    const int height = std::max(13, metrics.height()) + 2 * padY;
    return {padX + kBarsWidth + 4 + metrics.horizontalAdvance(text()) + padX, height};
}

void PingBadge::paintEvent(QPaintEvent*) {
    const QColor ink = color();
    QPainter painter(this);
    // Its text reads left to right in every language (a right-to-left app would turn "88 мс" round).
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(country_views::withAlpha(ink, 0.12));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const int padX = _compact ? 6 : 8;
    // The bars share a bottom line that centres the tallest one: at a height of 23 it lies at 18,
    // and the bars start at 11, 8 and 5.
    const qreal baseline = height() / 2.0 + 13 / 2.0;
    const int bars = level();
    for (int i = 0; i < 3; ++i) {
        // Bars above the level stay visible at a quarter of the ink, so the pill always shows
        // three.
        painter.setBrush(i < bars ? ink : country_views::withAlpha(ink, 0.25));
        const qreal h = kBarHeights[i];
        painter.drawRoundedRect(QRectF(padX + i * (kBarWidth + kBarGap), baseline - h, kBarWidth, h), 1, 1);
    }
    painter.setPen(ink);
    painter.setFont(textFont());
    painter.drawText(QRect(padX + kBarsWidth + 4, 0, width() - padX - kBarsWidth - 4, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void PingBadge::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace zarvo
