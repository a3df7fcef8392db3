/*
 * Paints a circle with a centred bolt into a pixmap and hands it to a fixed-size label that the
 * parent owns. The colours and the pixel ratio are read from the parent at the time of the call.
 */
#include "features/tolvane/widget/auto_circle.h"

#include "features/tolvane/widget/country_view_parts.h"
#include "ui/theme/palette_scheme.h"

#include <QPainter>

namespace zarvo {

QLabel* autoCircle(int size, QWidget* parent) {
    const auto scheme = ui::schemeOfPalette(parent ? parent->palette() : QPalette());
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    // Size 44 at ratio 2 gives 88 by 88 device pixels, while the painter below still works in 44
    // by 44 units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        painter.drawEllipse(QRectF(0, 0, size, size));
        const int icon = size / 2;
        painter.drawPixmap((size - icon) / 2, (size - icon) / 2, country_views::iconPixmap(QStringLiteral("bolt"), scheme.onPrimaryContainer, icon));
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("autoCircle"));
    label->setFixedSize(size, size);
    label->setPixmap(pixmap);
    return label;
}

}  // namespace zarvo
