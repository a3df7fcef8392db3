/*
 * Shows a flat list of applications, paints each one as a tile of fixed height and reports which
 * one the user activates. The delegate reads everything it paints through the model's roles, so
 * changed flags reach the screen as dataChanged followed by a repaint. Activation runs the other
 * way: the view hands a package name to its callback and leaves the model alone, so a tick changes
 * once setSelections or setApps brings new flags. The scroll range is computed from the delegate's
 * tile height, which ties view and delegate together.
 */
#include "features/per_app_proxy/widget/app_list.h"

#include "features/per_app_proxy/model/pkg_flag.h"
#include "ui/theme/palette_scheme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace zarvo {

// The name-to-row lookup is rebuilt inside the reset, so views do not read rows while list and
// lookup disagree. If a package name occurs twice, the lookup keeps the later row. Decoded icons
// stay cached, so sorting the same applications again does not decode them again.
void AppListModel::setApps(std::vector<AppPackageInfo> apps, PerAppSelections selections) {
    beginResetModel();
    _apps = std::move(apps);
    _selections = std::move(selections);
    _rows.clear();
    _rows.reserve(qsizetype(_apps.size()));
    for (int i = 0; i < int(_apps.size()); ++i) _rows.insert(_apps[std::size_t(i)].packageName, i);
    endResetModel();
}

void AppListModel::setSelections(const PerAppSelections& selections) {
    // The new flags go in before any signal, because a view answers dataChanged by reading them
    // back through data().
    const PerAppSelections previous = std::exchange(_selections, selections);
    const auto changed = [&](const QString& name) {
        const auto row = _rows.constFind(name);
        if (row == _rows.constEnd()) return;
        const QModelIndex at = index(*row);
        emit dataChanged(at, at, {Qt::CheckStateRole, RefusedRole});
    };
    // Finds changed and removed entries: a missing key reads as -1, which differs from any
    // non-negative flags. Going from {a:1, b:2} to {a:1, c:4}, this loop reports b, the next one
    // reports c, and a is left alone.
    for (auto it = previous.constBegin(); it != previous.constEnd(); ++it)
        if (_selections.value(it.key(), -1) != it.value()) changed(it.key());
    for (auto it = _selections.constBegin(); it != _selections.constEnd(); ++it)
        if (!previous.contains(it.key())) changed(it.key());
}

int AppListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_apps.size()); }

QVariant AppListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_apps.size())) return {};
    const AppPackageInfo& app = _apps[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return app.name;
    case PackageRole: return app.packageName;
    case Qt::CheckStateRole: {
        const qint64 flags = flagsOf(app.packageName);
        // A negative value means no entry, so it must not reach checkboxValue, which would read it
        // as a set of bits.
        if (flags < 0) return Qt::Unchecked;
        const auto tick = checkboxValue(flags);
        if (!tick) return Qt::PartiallyChecked;
        return *tick ? Qt::Checked : Qt::Unchecked;
    }
    case RefusedRole: {
        const qint64 flags = flagsOf(app.packageName);
        // The sign test matters: -1 has every bit set and would pass the mask, marking
        // applications without an entry as refused.
        return flags >= 0 && (flags & bitOf(PkgFlag::forceDeselection)) != 0;
    }
    case IconRole: {
        if (app.icon.isEmpty()) return {};
        auto it = _icons.find(app.packageName);
        if (it == _icons.end()) {
            QPixmap pixmap;
            pixmap.loadFromData(app.icon);
            if (!pixmap.isNull())
                pixmap = pixmap.scaled(AppTileDelegate::kIconSize, AppTileDelegate::kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // A failed decode is stored too, as a null pixmap, so bad image data is not decoded
            // again on every paint. Such a tile is painted as if it had no icon.
            it = _icons.insert(app.packageName, pixmap);
        }
        return it->isNull() ? QVariant() : QVariant(*it);
    }
    default: return {};
    }
}

QSize AppTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kTileHeight};
}

// Lays the tile out from the leading edge with a running offset: tick, icon, text, mirrored by
// hand for right-to-left. With a tick 18 pixels wide, the text starts at 16 + 18 + 16 = 50, or at
// 50 + 48 + 16 = 114 beside an icon.
void AppTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const ui::ColorScheme scheme = ui::schemeOfPalette(option.palette);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect tile = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) painter->fillRect(tile, scheme.surfaceContainer);

    // The tick, at the leading edge.
    QStyleOptionButton box;
    box.direction = option.direction;
    box.palette = option.palette;
    box.state = QStyle::State_Enabled;
    const auto check = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    box.state |= check == Qt::Checked ? QStyle::State_On : check == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const QSize boxSize(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, option.widget),
                        style->pixelMetric(QStyle::PM_IndicatorHeight, &box, option.widget));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a 400 pixel tile at
    // x = 0, an 18 pixel tick goes to 399 - 16 - 18 + 1 = 366 and leaves 16 pixels free on the
    // right.
    const int boxX = rtl ? tile.right() - 16 - boxSize.width() + 1 : tile.left() + 16;
    box.rect = QRect(QPoint(boxX, tile.center().y() - boxSize.height() / 2), boxSize);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    int start = 16 + boxSize.width() + 16;
    const QVariant icon = index.data(AppListModel::IconRole);
    if (icon.isValid()) {
        const QRect at(rtl ? tile.right() - start - kIconSize + 1 : tile.left() + start, tile.center().y() - kIconSize / 2,
                       kIconSize, kIconSize);
        const QPixmap pixmap = icon.value<QPixmap>();
        painter->drawPixmap(QRect(at.center() - QPoint(pixmap.width() / 2, pixmap.height() / 2), pixmap.size()), pixmap);
        start += kIconSize + 16;
    }
    const int textWidth = std::max(0, tile.width() - start - 16);
    const QRect text(rtl ? tile.left() + 16 : tile.left() + start, tile.top() + 10, textWidth, tile.height() - 20);

    QFont titleFont = option.font;
    titleFont.setPixelSize(16);
    QFont subtitleFont = option.font;
    subtitleFont.setPixelSize(12);
    const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
    // Each text is laid out in its own direction (names and packages are often Latin in a
    // right-to-left window) and placed at the window's leading edge.
    const auto draw = [&](const QRect& at, const QString& shown) {
        painter->setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        // AlignAbsolute keeps left and right literal; without it a right-to-left layout direction
        // would swap them and undo the choice made from the window's direction.
        painter->drawText(at, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    };
    const bool refused = index.data(AppListModel::RefusedRole).toBool();
    // The dot's room is taken off before eliding, so a long name shortens and the dot still fits:
    // of 270 pixels the name gets 258, then come a gap of 6 and the dot of 6.
    const int dotRoom = refused ? 6 + kDotSize : 0;
    const QString title = titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, text.width() - dotRoom));
    const int titleWidth = std::min(titleMetrics.horizontalAdvance(title), text.width());
    const QRect titleRect(rtl ? text.right() - titleWidth + 1 : text.left(), text.top(), titleWidth, titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    draw(titleRect, title);
    if (refused) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(scheme.error);
        const int dotX = rtl ? titleRect.left() - 6 - kDotSize : titleRect.right() + 1 + 6;
        painter->drawEllipse(QRect(dotX, titleRect.center().y() - kDotSize / 2, kDotSize, kDotSize));
    }
    painter->setFont(subtitleFont);
    painter->setPen(scheme.onSurfaceVariant);
    const QString package = subtitleMetrics.elidedText(index.data(AppListModel::PackageRole).toString(), Qt::ElideRight, text.width());
    draw(QRect(text.left(), titleRect.bottom() + 4, text.width(), subtitleMetrics.height()), package);
    painter->restore();
}

AppListView::AppListView(AppListModel* model, std::function<void(const QString&)> toggle, QWidget* parent)
    : QListView(parent), _toggle(std::move(toggle)) {
    setObjectName(QStringLiteral("appList"));
    setModel(model);
    // The view does not take ownership of a delegate set on it, so the parent passed here is what
    // frees it.
    setItemDelegate(new AppTileDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    // The scroll maximum set in updateGeometries is in pixels and would be wrong if the bar
    // counted items.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void AppListView::updateGeometries() {
    QListView::updateGeometries();
    // Room to scroll the last tile above the floating button.
    const int rows = model() ? model()->rowCount() : 0;
    if (rows == 0) return;
    const int content = rows * AppTileDelegate::kTileHeight + kBottomSpace;
    // Must follow the base call, which sets its own range. Ten tiles give 640 + 88 = 728, so a
    // viewport 600 high scrolls by up to 128; content that fits gives 0.
    verticalScrollBar()->setMaximum(std::max(0, content - viewport()->height()));
}

// Passes on the package name rather than the row, so the receiver does not depend on the current
// order. An invalid index or an empty callback does nothing.
void AppListView::toggleAt(const QModelIndex& index) {
    if (index.isValid() && _toggle) _toggle(index.data(AppListModel::PackageRole).toString());
}

void AppListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) toggleAt(indexAt(event->position().toPoint()));
}

void AppListView::keyPressEvent(QKeyEvent* event) {
    // These keys stop here and skip the base handling; the others, such as the arrows that move
    // the current index, go on to it.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggleAt(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace zarvo
