/*
 * Paints a small outlined pill by hand, with an icon before the letters AI. One flag selects the
 * colour, the icon and the tooltip: setAiFriendly changes it and asks for a repaint, and
 * paintEvent reads it together with the current palette.
 */
#include "features/tolvane/widget/ai_chip.h"

#include "features/tolvane/widget/country_view_parts.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace zarvo {

// _friendly starts as the opposite of the argument, so the setAiFriendly call below does not
// return early and the first tooltip gets set.
AiChip::AiChip(bool aiFriendly, QWidget* parent) : QWidget(parent), _friendly(!aiFriendly) {
    setObjectName(QStringLiteral("aiChip"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAiFriendly(aiFriendly);
}

void AiChip::setAiFriendly(bool aiFriendly) {
    if (aiFriendly == _friendly) return;
    _friendly = aiFriendly;
    setToolTip(aiFriendly ? QStringLiteral("ChatGPT и другие AI-сервисы доступны")
                          : QStringLiteral("AI-сервисы из этой страны не работают"));
    update();
}

QFont AiChip::textFont() const {
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// Left margin 6, icon 12, gap 3, text, right margin 6: a text 14 wide gives 41. paintEvent places
// things by the same numbers, so change both together.
QSize AiChip::sizeHint() const {
    const QFontMetrics metrics(textFont());
    return {6 + 12 + 3 + metrics.horizontalAdvance(QStringLiteral("AI")) + 6, std::max(12, metrics.height()) + 4};
}

void AiChip::paintEvent(QPaintEvent*) {
    const auto scheme = ui::schemeOfPalette(palette());
    const QColor ink = _friendly ? scheme.primary : scheme.error;
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(country_views::withAlpha(ink, 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 wide stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const int iconTop = (height() - 12) / 2;
    painter.drawPixmap(6, iconTop, country_views::iconPixmap(_friendly ? QStringLiteral("auto_awesome") : QStringLiteral("block"), ink, 12));
    painter.setPen(ink);
    painter.setFont(textFont());
    painter.drawText(QRect(6 + 12 + 3, 0, width() - 6 - 12 - 3, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("AI"));
}

}  // namespace zarvo
