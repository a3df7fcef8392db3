#pragma once

#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace zarvo::ui {

// Where a drop-down of `size` opens from `anchor` (global coordinates): under the anchor, or above
// it when the window has no room below; its end edge on the anchor's end edge (the right in a
// left-to-right layout, the left in a right-to-left one); always inside `window` as far as it fits.
QRect menuGeometry(const QRect& anchor, QSize size, const QRect& window, Qt::LayoutDirection direction);

// Places `menu` by `menuGeometry` each time it opens, against `anchor`'s window; a menu whose
// anchor is gone opens where it was asked to.
void keepMenuInWindow(QMenu* menu, QWidget* anchor);

}  // namespace zarvo::ui
