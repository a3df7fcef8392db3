#pragma once

// Where a widget drew: it is rendered in black on a white page, and the pixels that are not white
// are its ink. Lets a test tell on which side a line of text stands and in which order its glyphs
// come, without reading the glyphs.

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zarvo::test {

// The layout direction of the whole application while it lives, as the app view sets it for the
// language; left to right again afterwards. Widgets made meanwhile take it, and so do their
// painters.
class AppLayoutDirection {
public:
    explicit AppLayoutDirection(Qt::LayoutDirection direction) { QGuiApplication::setLayoutDirection(direction); }
    ~AppLayoutDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    AppLayoutDirection(const AppLayoutDirection&) = delete;
    AppLayoutDirection& operator=(const AppLayoutDirection&) = delete;
};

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

// For each column of the ink bounds, from left to right, its top and bottom rows of ink (-1 for a
// column without ink): the shape of a line of text, wherever it stands along the line.
inline std::vector<std::pair<int, int>> inkProfile(const QImage& image) {
    const QRect bounds = inkBounds(image);
    std::vector<std::pair<int, int>> out;
    for (int x = bounds.left(); x <= bounds.right(); ++x) {
        int top = -1, bottom = -1;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            if (!isInk(image, x, y)) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        out.emplace_back(top, bottom);
    }
    return out;
}

namespace detail {
// Whether `part` matches `whole` column by column from `offset` on: all but a tenth of its columns
// alike within a pixel to a column of the other at most one pixel away (a glyph drawn at another
// fraction of a pixel rounds its edges differently).
inline bool profileMatches(const std::vector<std::pair<int, int>>& whole, const std::vector<std::pair<int, int>>& part,
                           std::size_t offset) {
    const auto alike = [](std::pair<int, int> x, std::pair<int, int> y) {
        return std::abs(x.first - y.first) <= 1 && std::abs(x.second - y.second) <= 1;
    };
    std::size_t matched = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const std::size_t at = offset + i;
        bool found = false;
        for (std::size_t j = at == 0 ? 0 : at - 1; j <= at + 1 && j < whole.size() && !found; ++j) found = alike(part[i], whole[j]);
        matched += found;
    }
    return matched * 10 >= part.size() * 9;
}
}  // namespace detail

// Whether two lines of text, drawn in widgets of one height, have the same shape wherever they
// stand along the line: the same width within a pixel, and the columns alike.
inline bool sameInkShape(const QImage& a, const QImage& b) {
    const auto pa = inkProfile(a), pb = inkProfile(b);
    if (pa.empty() || pb.empty() || std::abs(int(pa.size()) - int(pb.size())) > 1) return false;
    return detail::profileMatches(pb, pa, 0);
}

// Whether the line of text in `part` is drawn at the left (`atLeft`) or the right end of the line
// in `whole`, which holds more beside it; both drawn in widgets of one height.
inline bool inkShapeAtEnd(const QImage& whole, const QImage& part, bool atLeft) {
    const auto pw = inkProfile(whole), pp = inkProfile(part);
    if (pp.empty() || pp.size() + 2 > pw.size()) return false;
    return detail::profileMatches(pw, pp, atLeft ? 0 : pw.size() - pp.size());
}

}  // namespace zarvo::test
