/*
 * Paints the rows of a profile list as cards directly onto the view, and builds the list view that
 * shows them. sizeHint() and paint() both look up the profile through the index's model and rely
 * on the same vertical spacing, so a change in one has to be made in the other. actionsArea()
 * gives the part of a tile that belongs to the actions, and paint() places the glyph, the divider
 * and the text from it. Positions are mirrored by hand for right-to-left layouts.
 */
#include "features/profile/widget/profile_tile_delegate.h"

#include "features/profile/model/subscription_figures.h"
#include "features/profile/widget/profiles_list_model.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>

#include <unordered_map>

namespace zarvo {

namespace {

const SubscriptionInfo* figuresOf(const ProfileEntity& profile) {
    const auto* remote = profile.asRemote();
    return remote && remote->subInfo ? &*remote->subInfo : nullptr;
}

}  // namespace

ProfileTileDelegate::ProfileTileDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// QRect::right() is the last pixel inside, hence the + 1. For a tile from 0 to 299 the area covers
// 0 to 47, or 252 to 299 from right to left.
QRect ProfileTileDelegate::actionsArea(const QRect& tile, Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft ? QRect(tile.right() - actionsWidth + 1, tile.top(), actionsWidth, tile.height())
                                        : QRect(tile.left(), tile.top(), actionsWidth, tile.height());
}

QIcon ProfileTileDelegate::moreIcon(const QColor& colour) const {
    // The key includes the alpha, so the dimmed glyph of a row being updated and the normal one
    // are separate entries.
    const QRgb key = colour.rgba();
    if (auto found = _moreIcons.constFind(key); found != _moreIcons.constEnd()) return *found;
    QIcon icon = ui::Icons::icon(QStringLiteral("more_vert"), colour, 24);
    // A null icon is returned but not stored, so that a later paint tries again.
    if (icon.isNull()) return icon;  // the icon font is not loaded (yet)
    if (_moreIcons.size() >= 8) _moreIcons.clear();  // a few colours per theme
    _moreIcons.insert(key, icon);
    return icon;
}

QSize ProfileTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ProfilesListModel*>(index.model());
    const ProfileEntity* profile = model ? model->profileAt(index.row()) : nullptr;
    const int line = option.fontMetrics.height();
    // The sums follow the steps in paint(). With a line of 20 the name alone needs 44 and gets the
    // minimum of 56; with figures it is 10 + 20 + 4 + 6 + 4 + 20 + 8 = 72.
    int height = 12 + line + 12;
    if (profile && figuresOf(*profile)) height = 10 + line + 4 + 6 + 4 + line + 8;
    return {option.rect.width(), std::max(56, height)};
}

void ProfileTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ProfilesListModel*>(index.model());
    const ProfileEntity* profile = model ? model->profileAt(index.row()) : nullptr;
    // For a model of another type or a row without a profile nothing is painted. Past this point
    // the model is known to be set too.
    if (!profile) return;
    const ui::ColorScheme scheme = ui::schemeOfPalette(option.palette);
    const Qt::LayoutDirection direction = option.direction;
    const bool active = profile->active();
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);

    // The view uses one painter for its rows, so both ways out of the code below restore it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    if (!active) {  // elevation 1: a soft shadow under a raised surface
        painter->fillPath(shape.translated(0, 1), ui::withAlpha(scheme.shadow, scheme.dark ? 90 : 28));
        painter->fillPath(shape, scheme.surfaceContainerLow);
    } else {
        painter->fillPath(shape, scheme.surface);
        painter->setPen(QPen(scheme.outline, 1));
        painter->drawPath(shape);
    }
    if (option.state & QStyle::State_MouseOver) painter->fillPath(shape, ui::withAlpha(scheme.onSurface, 14));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(scheme.primary, 2));
        painter->drawPath(shape);
    }

    // The actions area and, for the active profile, its divider.
    const QRect actions = actionsArea(option.rect, direction);
    const bool updating = model->isUpdating(profile->id());
    QColor moreColor = scheme.onSurfaceVariant;
    if (updating) moreColor.setAlphaF(0.38);
    const QIcon more = moreIcon(moreColor);
    // center() rounds down for an even size, so 11 and not 12 centres the glyph: across an area
    // from 0 to 47 the centre is 23 and the glyph covers 12 to 35.
    const QRect glyph(actions.center() - QPoint(11, 11), QSize(24, 24));
    more.paint(painter, glyph);
    if (updating) {  // an update is running: a ring around the actions button
        painter->setPen(QPen(scheme.primary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Angles count in sixteenths of a degree and a negative span runs clockwise, so the arc
        // starts at the top and stops at nine o'clock.
        painter->drawArc(QRectF(glyph).adjusted(-6, -6, 6, 6), 90 * 16, -270 * 16);
    }
    if (active) {
        painter->setPen(QPen(scheme.outline, 1));
        const int x = direction == Qt::RightToLeft ? actions.left() : actions.right() + 1;
        painter->drawLine(QPointF(x + 0.5, option.rect.top() + 1), QPointF(x + 0.5, option.rect.bottom()));
    }

    // For a tile from 0 to 299 the text gets 61 to 287, or 12 to 238 from right to left, 227
    // pixels either way.
    QRect content = option.rect.adjusted(0, 0, 0, 0);
    if (direction == Qt::RightToLeft)
        content.setRight(actions.left() - 2 - 12);
    else
        content.setLeft(actions.right() + 2 + 12);
    if (direction == Qt::RightToLeft)
        content.setLeft(option.rect.left() + 12);
    else
        content.setRight(option.rect.right() - 12);

    const QFontMetrics metrics = option.fontMetrics;
    const int line = metrics.height();
    QFont nameFont = option.font;
    // The weight changes the width of the text, so the eliding below measures with nameFont and
    // not with the option's metrics.
    nameFont.setWeight(active ? QFont::DemiBold : QFont::Medium);
    painter->setFont(nameFont);
    painter->setPen(scheme.onSurface);
    const SubscriptionInfo* info = figuresOf(*profile);
    // The rectangles are placed for the direction already: alignments are absolute.
    const Qt::Alignment start = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    if (!info) {
        painter->drawText(content, int(start | Qt::AlignVCenter),
                          QFontMetrics(nameFont).elidedText(profile->name(), Qt::ElideRight, content.width()));
        painter->restore();
        return;
    }
    int y = option.rect.top() + 10;
    painter->drawText(QRect(content.left(), y, content.width(), line), int(start | Qt::AlignVCenter),
                      QFontMetrics(nameFont).elidedText(profile->name(), Qt::ElideRight, content.width()));
    y += line + 4;
    // The traffic bar: fills as traffic is used.
    const QRectF bar(content.left(), y, content.width(), 6);
    QPainterPath track;
    track.addRoundedRect(bar, 3, 3);
    painter->fillPath(track, scheme.secondaryContainer);
    const double ratio = info->ratio();
    if (ratio > 0) {
        QRectF filled = bar;
        filled.setWidth(bar.width() * ratio);
        if (direction == Qt::RightToLeft) filled.moveRight(bar.right());
        QPainterPath used;
        used.addRoundedRect(filled, 3, 3);
        painter->fillPath(used, scheme.primary);
    }
    y += 6 + 4;
    // Until setTexts() has supplied the translations the figures line stays blank, though
    // sizeHint() has reserved its height.
    if (_texts) {
        const auto figures = subscriptionFigures(*info, *_texts, _now ? _now() : QDateTime::currentDateTime());
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.86);
        painter->setFont(small);
        const QFontMetrics smallMetrics(small);
        // A content width of 227 gives two halves of 109 with 9 pixels between them, so long texts
        // are elided before they meet.
        const int half = content.width() / 2 - 4;
        // The traffic text reads left to right in every language, used size first.
        const QRect trafficRect(direction == Qt::RightToLeft ? content.right() - half + 1 : content.left(), y, half, line);
        const QRect remainingRect(direction == Qt::RightToLeft ? content.left() : content.right() - half + 1, y, half, line);
        painter->setPen(scheme.onSurfaceVariant);
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->drawText(trafficRect, int(start | Qt::AlignVCenter),
                          smallMetrics.elidedText(figures.traffic, Qt::ElideRight, half));
        painter->setLayoutDirection(direction);
        painter->setPen(figures.remainingIsError ? scheme.error : scheme.onSurfaceVariant);
        const Qt::Alignment end = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
        painter->drawText(remainingRect, int(end | Qt::AlignVCenter),
                          smallMetrics.elidedText(figures.remaining, Qt::ElideRight, half));
    }
    painter->restore();
}

QListView* makeProfilesListView(QWidget* parent, ProfilesListModel* model, ProfileTileDelegate* delegate, bool roomForButton) {
    // The margins around the tiles are the view's own viewport margins.
    class ProfilesListView final : public QListView {
    public:
        // setViewportMargins() is protected, which is why a local subclass calls it. Margin and
        // item spacing add up: 6 + 6 = 12 at the edges, and 78 + 6 = 84 under the last tile when
        // room for the button is wanted.
        ProfilesListView(QWidget* parent, int bottom) : QListView(parent) { setViewportMargins(6, 6, 6, bottom); }
    };
    auto* list = new ProfilesListView(parent, roomForButton ? 78 : 6);
    list->setObjectName(QStringLiteral("profilesList"));
    // The view takes ownership of neither the model nor the delegate, so both have to be kept
    // alive elsewhere while the list uses them.
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(6);  // 12 pixels between tiles
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are measured in batches between frames: the first frame need not wait for all of them.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(200);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

}  // namespace zarvo
