/*
 * Rasterises an SVG by settling the target size, making a transparent surface of that size, then
 * drawing and optionally tinting the picture through one routine shared by pixmaps and images.
 */
#include "ui/assets.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zarvo::ui {

namespace {

// `renderer`'s picture drawn into `device` (`w` x `h`, filled transparent), as `svg` and `image` say.
void drawFitted(QSvgRenderer& renderer, QPaintDevice& device, int w, int h, const std::optional<QColor>& colorFilter) {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 100 x 50 picture in a 40 x 40 box becomes 40 x 20 and starts at y = 10.
    QSizeF fitted = renderer.defaultSize().toSizeF().scaled(QSizeF(w, h), Qt::KeepAspectRatio);
    const QRectF box(QPointF((w - fitted.width()) / 2.0, (h - fitted.height()) / 2.0), fitted);
    renderer.render(&painter, box);
    if (colorFilter) {
        // SourceIn keeps the alpha already drawn and replaces the colour, so the tint needs a
        // surface that began transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(0, 0, w, h), *colorFilter);
    }
}

QSize sizeFor(const QSvgRenderer& renderer, std::optional<int> width, std::optional<int> height) {
    const QSizeF natural = renderer.defaultSize();
    // For a natural 100 x 50 and only height 20 given, the width is 100 * 20 / 50 = 40.
    const int w = width.value_or(height ? int(natural.width() * *height / natural.height()) : int(natural.width()));
    const int h = height.value_or(width ? int(natural.height() * *width / natural.width()) : int(natural.height()));
    // Truncation can reach 0: 100 x 4 at width 20 gives height 0.8, raised here to 1.
    return {std::max(1, w), std::max(1, h)};
}

}  // namespace

QPixmap SvgGenImage::svg(std::optional<int> width, std::optional<int> height, std::optional<QColor> colorFilter) const {
    QSvgRenderer renderer(path());
    // A picture that cannot be loaded yields a null pixmap.
    if (!renderer.isValid()) return {};
    const QSize size = sizeFor(renderer, width, height);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    drawFitted(renderer, pixmap, size.width(), size.height(), colorFilter);
    return pixmap;
}

QImage SvgGenImage::image(std::optional<int> width, std::optional<int> height, std::optional<QColor> colorFilter) const {
    QSvgRenderer renderer(path());
    if (!renderer.isValid()) return {};
    const QSize size = sizeFor(renderer, width, height);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new image's pixels are uninitialised until filled.
    image.fill(Qt::transparent);
    drawFitted(renderer, image, size.width(), size.height(), colorFilter);
    return image;
}

}  // namespace zarvo::ui
