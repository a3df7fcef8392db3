/*
 * Paints one outbound tile straight onto the view: card, flag with badge, delay and traffic mark,
 * then title and subtitle in the space left between them. `paint` takes its data from
 * `ProxyGridModel::tileAt` and works out the flag and trailing boxes first, since the text box is
 * measured from both. Colours and icon pixmaps come from function-level caches shared by all
 * delegates, and `warmUp` fills them, along with the fonts, ahead of the first paint. Rectangles
 * are mirrored by hand for right-to-left views, while text alignment is mirrored by the painter.
 */
#include "features/proxy/widget/proxy_tile_delegate.h"

#include "features/common/widget/ip_country_flag.h"
#include "features/common/widget/organisation_flag.h"
#include "features/proxy/model/proxies_sort.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <utility>

namespace zarvo {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// The scheme of a palette, made once per palette text colour.
const ui::ColorScheme& cachedScheme(const QPalette& palette) {
    // One scheme is held, that of the last text colour seen. The returned reference points to it,
    // so a call with another palette changes what earlier callers hold. `made` covers the first
    // call, when a colour of value 0 would match the initial key.
    static QRgb key = 0;
    static ui::ColorScheme scheme;
    static bool made = false;
    const QRgb now = palette.color(QPalette::Text).rgba();
    if (!made || now != key) {
        scheme = ui::schemeOfPalette(palette);
        key = now;
        made = true;
    }
    return scheme;
}

// An icon of the icon font drawn centred in `box`. Drawn once per name, colour, size and pixel
// ratio: every tile on screen shows one at each repaint.
void drawIcon(QPainter* painter, const QRect& box, const QString& name, const QColor& colour, int size) {
    static QHash<QString, QPixmap> drawn;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString key = name + QLatin1Char('|') + QString::number(colour.rgba(), 16) + QLatin1Char('|') + QString::number(size) +
                        QLatin1Char('|') + QString::number(ratio);
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd()) {
        // Clearing invalidates `found`, which the insertion below sets again.
        if (drawn.size() >= 256) drawn.clear();  // the colours of many themes: start over
        found = drawn.insert(key, ui::Icons::icon(name, colour, size).pixmap(QSize(size, size), ratio));
    }
    // A null pixmap stays in the cache too, so an icon that could not be made is not tried again
    // at each repaint.
    if (found->isNull()) return;
    // The box is filled in logical units: a pixmap 32 pixels wide at ratio 2 takes 16 of them.
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, found->deviceIndependentSize().toSize(), box), *found);
}

constexpr int kGap = 4;       // around each tile
constexpr int kPadding = 12;  // inside the tile
constexpr int kBadge = 16;

// The fonts of a tile, made from the view's.
struct TileFonts {
    QFont value;  // the delay
    QFont title;
    QFont body;   // the type
    QFont small;  // the member group's choice

    explicit TileFonts(const QFont& base) : value(base), title(base), body(base), small(base) {
        value.setPixelSize(13);
        value.setWeight(QFont::DemiBold);
        title.setPixelSize(14);
        title.setWeight(QFont::Medium);
        body.setPixelSize(13);
        small.setPixelSize(11);
    }
};

}  // namespace

// Does one piece of the preparation per call, so the caller can spread it out. Steps 0 to 3 each
// draw with one font and return true, meaning another step follows; step 4 draws the icons and
// returns false. All drawing goes to a canvas that is thrown away; what remains are the filled
// caches.
bool ProxyTileDelegate::warmUp(int step, const QFont& font, const QPalette& palette, qreal pixelRatio) const {
    const TileFonts fonts(font);
    const QFont* const each[] = {&fonts.value, &fonts.title, &fonts.body, &fonts.small};
    const QSize size(480, kFlagSize);
    // Sized in device pixels: at ratio 1.5 the 480 units become 720 pixels.
    QImage canvas(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(pixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    if (step < 4) {
        // A font's face and engine, and the glyphs of delays, types and names.
        painter.setFont(*each[step]);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft,
                         QStringLiteral("0123456789 ms abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ-()"));
        (void)QFontMetrics(*each[step]).horizontalAdvance(QStringLiteral("00000"));
        return true;
    }
    if (step == 4) {
        // The icon of a tile without a country, in both schemes' ink.
        const ui::ColorScheme& scheme = cachedScheme(palette);
        // Name, size and the two colours are those `paint` uses for a plain and a selected tile,
        // and the canvas carries the ratio, so `paint` finds these pixmaps under the same keys.
        drawIcon(&painter, QRect(0, 0, kFlagSize, kFlagSize), QStringLiteral("language"), scheme.onSurfaceVariant, kFlagSize);
        drawIcon(&painter, QRect(0, 0, kFlagSize, kFlagSize), QStringLiteral("language"), scheme.onPrimaryContainer, kFlagSize);
    }
    return false;
}

QSize ProxyTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kProxyTileMinWidth, kTileHeight};
}

void ProxyTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ProxyGridModel*>(index.model());
    const auto tile = model ? model->tileAt(index) : std::nullopt;
    // Leaves before `save`, so the painter's state stays balanced; the cell remains blank.
    if (!tile) return;
    const ui::ColorScheme& scheme = cachedScheme(option.palette);
    const bool rtl = option.direction == Qt::RightToLeft;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect card = option.rect.adjusted(kGap, kGap, -kGap, -kGap);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(shape, tile->selected ? scheme.primaryContainer : scheme.surfaceContainerLow);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = scheme.onSurface;
        hover.setAlphaF(0.08);
        painter->fillPath(shape, hover);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The pen is centred on the outline, so 1 of its 2 units falls outside the card, within
        // the gap.
        painter->setPen(QPen(scheme.primary, 2));
        painter->drawPath(shape);
    }
    const QColor ink = tile->selected ? scheme.onPrimaryContainer : scheme.onSurface;
    const QColor soft = tile->selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant;

    // Leading: the flag, 8 smaller than its 40-point square, and the company badge.
    const int flagLeft = rtl ? card.right() - kPadding - kFlagSize + 1 : card.left() + kPadding;
    const QRect flagBox(flagLeft, card.center().y() - kFlagSize / 2, kFlagSize, kFlagSize);
    const QString code = text(tile->countryCode);
    if (code.isEmpty()) {
        drawIcon(painter, flagBox, QStringLiteral("language"), soft, kFlagSize);
    } else {
        const int side = kFlagSize - 8;
        const QPixmap flag = flagPixmap(code, side, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
        // The + 1 makes up for `center()` rounding down: in a box from 0 to 39 the centre is 19,
        // and a side of 32 starts at 19 - 16 + 1 = 4, with 4 left on both sides.
        if (!flag.isNull()) painter->drawPixmap(QRect(flagBox.center().x() - side / 2 + 1, flagBox.center().y() - side / 2 + 1, side, side), flag);
        // Reached only with a country code, so the badge never sits on the plain icon.
        if (const OrgIconData* company = organisationIconFor(text(tile->organisation))) {
            const QRect badge(rtl ? flagBox.left() : flagBox.right() - kBadge + 1, flagBox.bottom() - kBadge + 1, kBadge, kBadge);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor::fromRgba(company->color));
            painter->drawEllipse(badge);
            drawIcon(painter, badge.adjusted(3, 3, -3, -3), QString::fromLatin1(company->icon), Qt::white, kBadge - 6);
        }
    }

    // Trailing: the delay over the traffic mark.
    const QString delay = delayText(tile->delay);
    const TileFonts fonts(option.font);
    const QFont& valueFont = fonts.value;
    const QFontMetrics valueMetrics(valueFont);
    // At least five digits wide, so the titles of neighbouring tiles end at the same place whether
    // a delay is short, long or absent.
    const int trailingWidth = std::max(valueMetrics.horizontalAdvance(delay), valueMetrics.horizontalAdvance(QStringLiteral("00000")));
    const int trailingLeft = rtl ? card.left() + kPadding : card.right() - kPadding - trailingWidth + 1;
    const QRect trailing(trailingLeft, card.top() + kPadding, trailingWidth, card.height() - 2 * kPadding);
    // The painter mirrors left and right in a right-to-left view: "right" is the card's end side.
    const Qt::Alignment trailingAlign = Qt::AlignVCenter | Qt::AlignRight;
    // With both a delay and traffic, the delay takes the upper half and the mark the lower; either
    // one alone is centred in the full height.
    const int half = trailing.height() / 2;
    if (!delay.isEmpty()) {
        painter->setFont(valueFont);
        painter->setPen(delayColor(tile->delay, scheme.dark));
        painter->drawText(tile->used ? trailing.adjusted(0, 0, 0, -half) : trailing, trailingAlign, delay);
    }
    if (tile->used) {
        // The traffic mark, a small lozenge (the text fonts lack its character).
        const QRect markRow = delay.isEmpty() ? trailing : trailing.adjusted(0, half, 0, 0);
        // The lozenge reaches 2.5 to each side, and the two offsets differ by 1 because of
        // `right()`: both leave 2 units to the outer edge.
        const qreal cx = rtl ? markRow.left() + 4.5 : markRow.right() - 3.5;
        const qreal cy = markRow.center().y() + 0.5;
        QPainterPath mark;
        mark.moveTo(cx, cy - 3.5);
        mark.lineTo(cx + 2.5, cy);
        mark.lineTo(cx, cy + 3.5);
        mark.lineTo(cx - 2.5, cy);
        mark.closeSubpath();
        painter->fillPath(mark, soft);
    }

    // Title and subtitle between them.
    const int textLeft = rtl ? trailing.right() + 1 + 8 : flagBox.right() + 1 + 12;
    const int textRight = rtl ? flagBox.left() - 12 : trailing.left() - 8;
    // A very narrow tile would give a negative width; 0 just leaves no room for text.
    const QRect textBox(textLeft, card.top() + kPadding, std::max(0, textRight - textLeft), card.height() - 2 * kPadding);
    const Qt::Alignment textAlign = Qt::AlignLeft;  // the start side (mirrored in a right-to-left view)
    const QFont& titleFont = fonts.title;
    const QFontMetrics titleMetrics(titleFont);
    painter->setFont(titleFont);
    painter->setPen(ink);
    const QRect titleBox(textBox.left(), textBox.top(), textBox.width(), textBox.height() / 2);
    painter->drawText(titleBox, textAlign | Qt::AlignBottom,
                      titleMetrics.elidedText(text(tile->tagDisplay), Qt::ElideRight, titleBox.width()));

    const QFont& bodyFont = fonts.body;
    const QFont& smallFont = fonts.small;
    // `bottom()` is the title's last row, so + 3 leaves 2 empty rows. In a text box of 40 from 0,
    // the title covers 0 to 19 and the subtitle 22 to 39.
    const QRect subBox(textBox.left(), titleBox.bottom() + 3, textBox.width(), textBox.height() - titleBox.height() - 2);
    const QFontMetrics bodyMetrics(bodyFont);
    const QFontMetrics smallMetrics(smallFont);
    const QString type = text(tile->type);
    QString choice;
    if (tile->isGroup) choice = QStringLiteral(" (") + text(tile->groupSelectedTagDisplay).trimmed() + QStringLiteral(")");
    const QString typeShown = bodyMetrics.elidedText(type, Qt::ElideRight, subBox.width());
    const int typeWidth = bodyMetrics.horizontalAdvance(typeShown);
    painter->setPen(soft);
    painter->setFont(bodyFont);
    painter->drawText(subBox, textAlign | Qt::AlignTop, typeShown);
    // The type is served first and the group's choice gets the remainder: of 100 units, a type of
    // 60 leaves 40. When nothing is left the choice is dropped.
    const int rest = subBox.width() - typeWidth;
    if (!choice.isEmpty() && rest > 0) {
        painter->setFont(smallFont);
        // Right to left, the type occupies the right end of the box, so the remainder starts at
        // its left edge.
        const QRect choiceBox = rtl ? QRect(subBox.left(), subBox.top(), rest, subBox.height())
                                    : QRect(subBox.left() + typeWidth, subBox.top(), rest, subBox.height());
        painter->drawText(choiceBox.adjusted(0, 2, 0, 0), textAlign | Qt::AlignTop, smallMetrics.elidedText(choice, Qt::ElideRight, rest));
    }
    painter->restore();
}

}  // namespace zarvo
