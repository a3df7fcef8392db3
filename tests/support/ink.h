#pragma once

// Where a widget drew: it is rendered in black on a white page, and the pixels that are not white
// are its ink. Lets a test tell on which side a line of text stands and in which order its glyphs
// come, without reading the glyphs.

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zarvo::test {

// `widget` drawn in black on white, at its current size.
inline QImage inkImage(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(palette);
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

inline bool isInk(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

// The smallest rectangle holding every pixel of ink; empty when nothing was drawn.
inline QRect inkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image, x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The topmost row of ink in the columns [from, to), or -1 when they hold none.
inline int inkTop(const QImage& image, int from, int to) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
            if (isInk(image, x, y)) return y;
    return -1;
}

// For each column of the ink bounds, from left to right, its top and bottom rows of ink relative to
// the bounds (-1 for a column without ink): the shape of a line of text, wherever it stands.
inline std::vector<std::pair<int, int>> inkProfile(const QImage& image) {
    const QRect bounds = inkBounds(image);
    std::vector<std::pair<int, int>> out;
    for (int x = bounds.left(); x <= bounds.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            if (!isInk(image, x, y)) continue;
            if (top < 0) top = y - bounds.top();
            bottom = y - bounds.top();
        }
        out.emplace_back(top, bottom);
    }
    return out;
}

// Whether two lines of text have the same shape: the same width within a pixel, and all but a
// tenth of the columns alike within a pixel (the rest may differ by the rounding of the position).
inline bool sameInkShape(const QImage& a, const QImage& b) {
    const auto pa = inkProfile(a), pb = inkProfile(b);
    if (pa.empty() || pb.empty() || std::abs(int(pa.size()) - int(pb.size())) > 1) return false;
    const std::size_t n = std::min(pa.size(), pb.size());
    std::size_t alike = 0;
    for (std::size_t i = 0; i < n; ++i)
        alike += std::abs(pa[i].first - pb[i].first) <= 1 && std::abs(pa[i].second - pb[i].second) <= 1;
    return alike * 10 >= n * 9;
}

}  // namespace zarvo::test
