/*
 * Paints a rule as one fixed-height tile with no child widgets, and supplies the geometry and
 * scroll arithmetic for handling it. partsOf is the single source of the tile's rectangles, so hit
 * tests have to use it too if they are to match the picture. The match fields pass through
 * detailChipsValue, then chipLabel with the merged texts, and are measured by chipsWidth and drawn
 * by paint, which must agree on fonts, padding and gaps. scrollStrip writes the sideways offsets
 * that paint reads back by row number. Neither setTexts nor scrollStrip repaints, so that stays
 * with the caller.
 */
#include "features/route_rules/widget/rule_tile_delegate.h"

#include "features/route_rules/model/rule_enum.h"
#include "features/route_rules/model/rules_list_model.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"

#include <QPainter>
#include <QPainterPath>

namespace zarvo {

namespace {

constexpr int kChipHeight = 24;
constexpr int kChipPadding = 8;
constexpr int kChipGap = 8;
// Kept free before the first chip and after the last one, and counted as part of the scrollable
// content.
constexpr int kStripInset = 16;
constexpr int kScrollBtnWidth = 48;
constexpr int kScrollBtnHeight = 24;
constexpr int kTopRow = 56;

// The pixel size is fixed, so chip widths follow the view's font family but not its size.
// chipsWidth and paint both use this font; a difference between them would make the measured width
// disagree with the drawn one.
QFont chipFont(QFont font) {
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

// A template because the rule's lists have different element types. Three domain entries give the
// chip "domain" with the value "3"; an empty list gives no chip at all.
template <class List>
void addCount(std::vector<ChipValue>& out, const char* field, const List& list) {
    if (!list.empty()) out.push_back({QString::fromLatin1(field), QString::number(list.size())});
}

}  // namespace

// The order of the calls is the order of the chips on the tile. Nothing is cached: painting and
// measuring each build the list afresh from the rule.
std::vector<ChipValue> detailChipsValue(const config::Rule& rule) {
    std::vector<ChipValue> out;
    addCount(out, "rule_set", rule.rule_set());
    addCount(out, "package_name", rule.package_name());
    addCount(out, "process_name", rule.process_name());
    addCount(out, "process_path", rule.process_path());
    // Tested by presence, not by value, so a network explicitly set to its default still gets a
    // chip.
    if (rule.has_network()) {
        const std::string& name = config::Network_Name(rule.network());
        // A number the choice set lacks is written as the number, as the JSON form does.
        out.push_back({QStringLiteral("network"),
                       name.empty() ? QString::number(int(rule.network())) : QString::fromStdString(name)});
    }
    addCount(out, "port_range", rule.port_range());
    addCount(out, "source_port_range", rule.source_port_range());
    addCount(out, "protocol", rule.protocol());
    addCount(out, "ip_cidr", rule.ip_cidr());
    addCount(out, "source_ip_cidr", rule.source_ip_cidr());
    addCount(out, "domain", rule.domain());
    addCount(out, "domain_suffix", rule.domain_suffix());
    addCount(out, "domain_keyword", rule.domain_keyword());
    addCount(out, "domain_regex", rule.domain_regex());
    return out;
}

// One flat map serves chip keys and chip values alike. Each insert overwrites an equal key, so the
// order of the loops decides which text stays.
QHash<QString, QString> mergeTranslation(const Translations& texts) {
    const auto& rule = texts.pages().settings().routing().routeRule().rule();
    QHash<QString, QString> out;
    for (const auto& [key, text] : rule.tileTitle()) out.insert(key, text);
    // Chips use the message's field name as their key, and the lookup falls back to the raw key,
    // so without this second entry the chip would show "domain_suffix" itself.
    if (const auto suffix = rule.tileTitle().value(QStringLiteral("domain_suffixe")))
        out.insert(QStringLiteral("domain_suffix"), *suffix);
    for (const auto& [key, text] : rule.network()) out.insert(key, text);
    for (const auto& [key, text] : rule.outbound()) out.insert(key, text);
    return out;
}

QString ruleOutboundText(const config::Rule& rule, const Translations& texts) {
    // A rule that stores no outbound is shown as proxy.
    const config::Outbound outbound = rule.has_outbound() ? rule.outbound() : config::proxy;
    const QString name = QString::fromStdString(config::Outbound_Name(outbound));
    return texts.pages().settings().routing().routeRule().rule().outbound().value(name).value_or(name);
}

RuleTileDelegate::RuleTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Both members change together, so the tile's title and its chips never use different languages.
// With null texts the map is emptied and the tile falls back to raw field and outbound names.
void RuleTileDelegate::setTexts(std::shared_ptr<const Translations> texts) {
    _texts = std::move(texts);
    _chipTexts = _texts ? mergeTranslation(*_texts) : QHash<QString, QString>();
}

// QRect::right() is left + width - 1, which explains the + 1 terms. For a left-to-right tile at 0,
// 400 wide, the handle covers x 0 to 47, the switch 332 to 383 and the texts 48 to 320. Right to
// left, the handle covers 352 to 399, the switch 16 to 67 and the texts 79 to 351.
RuleTileDelegate::Parts RuleTileDelegate::partsOf(const QRect& tile, Qt::LayoutDirection direction) {
    const bool rtl = direction == Qt::RightToLeft;
    Parts p;
    const int top = tile.top() + 8;
    p.handle = QRect(rtl ? tile.right() - kHandleWidth + 1 : tile.left(), top, kHandleWidth, kTopRow);
    p.toggle = QRect(rtl ? tile.left() + 16 : tile.right() - 16 - kSwitchWidth + 1, top + (kTopRow - 32) / 2, kSwitchWidth, 32);
    const int textLeft = rtl ? p.toggle.right() + 12 : p.handle.right() + 1;
    const int textRight = rtl ? p.handle.left() - 1 : p.toggle.left() - 12;
    p.title = QRect(QPoint(textLeft, top + 6), QPoint(textRight, top + 24));
    p.subtitle = QRect(QPoint(textLeft, top + 26), QPoint(textRight, top + 50));
    // The strip takes the tile's full width and the two arrow boxes lie on its ends. A point in an
    // arrow box is therefore in the strip as well, so a hit test has to ask for the arrows first.
    p.strip = QRect(tile.left(), top + kTopRow + 4, tile.width(), kStripHeight);
    const int btnTop = p.strip.top() + (kStripHeight - kScrollBtnHeight) / 2;
    // Start and end follow the reading direction. The boxes are filled in even when the strip
    // cannot scroll; canScrollBack and canScrollForward tell whether an arrow is really there.
    const QRect atStart(rtl ? p.strip.right() - kScrollBtnWidth + 1 : p.strip.left(), btnTop, kScrollBtnWidth, kScrollBtnHeight);
    const QRect atEnd(rtl ? p.strip.left() : p.strip.right() - kScrollBtnWidth + 1, btnTop, kScrollBtnWidth, kScrollBtnHeight);
    p.back = atStart;
    p.forward = atEnd;
    return p;
}

// Takes the tile's own font and derives the chip font itself. Two chips with texts 60 and 40 wide
// give 2 * 16 + 8 + (60 + 16) + (40 + 16) = 172.
int RuleTileDelegate::chipsWidth(const config::Rule& rule, const QFont& font) const {
    const QFontMetrics metrics(chipFont(font));
    const auto chips = detailChipsValue(rule);
    // Leaves before the gap count below, where size() - 1 would wrap around for an empty list.
    if (chips.empty()) return 0;
    int width = 2 * kStripInset + kChipGap * int(chips.size() - 1);
    for (const ChipValue& chip : chips)
        width += metrics.horizontalAdvance(chipLabel(chip, false, _chipTexts)) + 2 * kChipPadding;
    return width;
}

// With content 500 and a strip of 400 the offset stays within 0 to 100: from 80, a delta of 50
// stops at 100 and yields true, and another yields false. Content that fits makes the limit 0,
// which brings an old offset back to the start.
bool RuleTileDelegate::scrollStrip(int row, int delta, int contentWidth, int stripWidth) {
    const int max = std::max(0, contentWidth - stripWidth);
    const int now = offsetOf(row);
    const int next = std::clamp(now + delta, 0, max);
    if (next == now) return false;
    _offsets.insert(row, next);
    return true;
}

QSize RuleTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The 300 only stands in while the option carries no width yet.
    return {option.rect.width() > 0 ? option.rect.width() : 300, kTileHeight};
}

void RuleTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The rule is read from the model directly, not through item roles. An index of another model
    // type, such as a proxy, fails the cast and its tile stays blank.
    const auto* model = qobject_cast<const RulesListModel*>(index.model());
    const config::Rule* rule = model ? model->ruleAt(index.row()) : nullptr;
    if (!rule) return;
    const ui::ColorScheme scheme = ui::schemeOfPalette(option.palette);
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const QRect tile = option.rect;
    const Parts parts = partsOf(tile, direction);

    // The view hands the same painter to the following rows, so pens, brushes and hints have to be
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter->fillPath(shape, scheme.surfaceContainerLow);
    if (option.state & QStyle::State_MouseOver)
        painter->fillPath(shape, ui::withAlpha(scheme.onSurface, 14));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->drawPath(shape);
    }

    // The drag handle.
    const QIcon handle = ui::Icons::icon(QStringLiteral("drag_indicator"), scheme.onSurfaceVariant, 24);
    // The centre of an even-sized box rounds down, so stepping back 11 rather than 12 centres the
    // 24 pixel icon: in a handle starting at 0 it covers 12 to 35.
    handle.paint(painter, QRect(parts.handle.center() - QPoint(11, 11), QSize(24, 24)));

    // The outbound and the name.
    QFont titleFont = chipFont(option.font);
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurfaceVariant);
    // At the reading start whatever the text's own direction (a Latin name in a Persian list).
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const QString outbound = _texts ? ruleOutboundText(*rule, *_texts) : QString::fromStdString(config::Outbound_Name(rule->outbound()));
    painter->drawText(parts.title, align, QFontMetrics(titleFont).elidedText(outbound, Qt::ElideRight, parts.title.width()));
    QFont nameFont = option.font;
    nameFont.setPixelSize(16);
    painter->setFont(nameFont);
    painter->setPen(scheme.onSurface);
    const QString name = QString::fromStdString(rule->name());
    painter->drawText(parts.subtitle, align, QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, parts.subtitle.width()));

    // The switch.
    const bool on = rule->enabled();
    QPainterPath track;
    // The inset leaves a track 30 high, so a radius of 15 makes its ends half circles.
    track.addRoundedRect(QRectF(parts.toggle).adjusted(1, 1, -1, -1), 15, 15);
    if (on) {
        painter->fillPath(track, scheme.primary);
    } else {
        painter->fillPath(track, scheme.surfaceContainerHigh);
        painter->setPen(QPen(scheme.outline, 2));
        painter->drawPath(track);
    }
    const int thumb = on ? 24 : 16;
    // True means the right edge: on sits right in a left-to-right layout and left in a
    // right-to-left one, and off takes the opposite side.
    const bool thumbAtEnd = on != rtl;
    const int cx = thumbAtEnd ? parts.toggle.right() - 16 : parts.toggle.left() + 16;
    painter->setPen(Qt::NoPen);
    // Set only after the focus ring and the track's outline, because drawPath would fill those
    // shapes with the current brush.
    painter->setBrush(on ? scheme.onPrimary : scheme.outline);
    painter->drawEllipse(QPointF(cx, parts.toggle.center().y() + 0.5), thumb / 2.0, thumb / 2.0);

    // The chips, scrolled by the strip's offset, clipped to the strip.
    const auto chips = detailChipsValue(*rule);
    const QFont font = chipFont(option.font);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    // A nested save, so that the clip ends with the chips and does not apply to the arrows.
    painter->save();
    painter->setClipRect(parts.strip);
    const int offset = offsetOf(index.row());
    // Distance from the strip's reading start, whatever the direction. It goes negative once
    // scrolled: an offset of 50 puts the first chip at -34.
    int x = kStripInset - offset;
    const int chipTop = parts.strip.top() + (kStripHeight - kChipHeight) / 2;
    int content = 0;
    // Chips outside the strip are not skipped, since the loop also adds up the width that decides
    // on the forward arrow.
    for (const ChipValue& chip : chips) {
        const QString text = chipLabel(chip, false, _chipTexts);
        const int w = metrics.horizontalAdvance(text) + 2 * kChipPadding;
        // Right to left, the distance is taken from the right edge: in a strip from 0 to 399, a
        // chip 76 wide at x 16 covers 308 to 383.
        const int left = rtl ? parts.strip.right() + 1 - x - w : parts.strip.left() + x;
        const QRect box(left, chipTop, w, kChipHeight);
        QPainterPath chipShape;
        chipShape.addRoundedRect(QRectF(box), 8, 8);
        painter->fillPath(chipShape, scheme.surfaceContainerHigh);
        painter->setPen(scheme.onSurface);
        painter->drawText(box, Qt::AlignCenter, text);
        x += w + kChipGap;
    }
    // Takes the scroll offset back out and swaps the last gap for the closing inset. Chips 76 and
    // 56 wide give 172, the same as chipsWidth.
    if (!chips.empty()) content = x + offset - kChipGap + kStripInset;
    painter->restore();

    // The strip's arrows, only where it can scroll.
    const auto drawButton = [&](const QRect& box, bool back) {
        QPainterPath button;
        const bool roundedAtLeft = back == rtl;  // the side facing the strip's middle
        const QRectF r(box);
        button.addRoundedRect(r, 4, 4);
        // Uniting with a plain rectangle over the outer half squares the corners at the tile's
        // edge and leaves the inner ones rounded.
        QPainterPath square;
        square.addRect(roundedAtLeft ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
        button = button.united(square);
        painter->fillPath(button.translated(0, 2), ui::withAlpha(scheme.shadow, 40));
        painter->fillPath(button, scheme.primaryContainer);
        const bool pointsLeft = back != rtl;
        ui::Icons::icon(pointsLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), scheme.onPrimaryContainer, 18)
            .paint(painter, QRect(box.center() - QPoint(8, 8), QSize(18, 18)));
    };
    // Drawn after the chips so that the arrows cover them, and after the loop because the forward
    // test needs the full content width.
    if (canScrollBack(index.row())) drawButton(parts.back, true);
    if (canScrollForward(index.row(), content, parts.strip.width())) drawButton(parts.forward, false);
    painter->restore();
}

}  // namespace zarvo
