#include "ui/assets.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zarvo::ui {

QPixmap SvgGenImage::svg(std::optional<int> width, std::optional<int> height, std::optional<QColor> colorFilter) const {
    QSvgRenderer renderer(path());
    if (!renderer.isValid()) return {};
    const QSizeF natural = renderer.defaultSize();
    const int w = width.value_or(height ? int(natural.width() * *height / natural.height()) : int(natural.width()));
    const int h = height.value_or(width ? int(natural.height() * *width / natural.width()) : int(natural.height()));
    QPixmap pixmap(std::max(1, w), std::max(1, h));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF fitted = natural.scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    const QRectF box(QPointF((w - fitted.width()) / 2.0, (h - fitted.height()) / 2.0), fitted);
    renderer.render(&painter, box);
    if (colorFilter) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *colorFilter);
    }
    return pixmap;
}

}  // namespace zarvo::ui
