/*
 * Turns a left click or a key press on a tile into a callback with its package name, and extends
 * the scroll range past the last tile. It changes no data itself.
 */
#include "features/per_app_proxy/widget/app_list_view.h"

#include "features/per_app_proxy/widget/app_list_model.h"
#include "features/per_app_proxy/widget/app_tile_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace zarvo {

AppListView::AppListView(AppListModel* model, std::function<void(const QString&)> toggle, QWidget* parent)
    : QListView(parent), _toggle(std::move(toggle)) {
    setObjectName(QStringLiteral("appList"));
    setModel(model);
    setItemDelegate(new AppTileDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void AppListView::updateGeometries() {
    QListView::updateGeometries();
    // Room to scroll the last tile above the floating button.
    const int rows = model() ? model()->rowCount() : 0;
    // An empty list keeps the range the base class has just set, with no extra space to scroll.
    if (rows == 0) return;
    const int content = rows * AppTileDelegate::kTileHeight + kBottomSpace;
    verticalScrollBar()->setMaximum(std::max(0, content - viewport()->height()));
}

void AppListView::toggleAt(const QModelIndex& index) {
    if (index.isValid() && _toggle) _toggle(index.data(AppListModel::PackageRole).toString());
}

void AppListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling first, since the callback may change the list. The
    // tile is then looked up at the release point; below the last tile the index is invalid and
    // toggleAt ignores it.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) toggleAt(indexAt(event->position().toPoint()));
}

void AppListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Before any tile is current this index is invalid, and the key press has no effect.
        toggleAt(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace zarvo
