/*
 * Places a menu against its anchor and inside the anchor's window. An event filter owned by the
 * menu computes the place anew at each show, so it follows an anchor that has moved; all
 * rectangles are in global coordinates.
 */
#include "ui/widget/menu_placement.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace zarvo::ui {

namespace {

// Moves its menu into place as it shows.
class MenuPlacer final : public QObject {
public:
    MenuPlacer(QMenu* menu, QWidget* anchor) : QObject(menu), _anchor(anchor) { menu->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !_anchor) return false;
        auto* menu = static_cast<QMenu*>(watched);
        const QWidget* window = _anchor->window();
        const QRect anchor(_anchor->mapToGlobal(QPoint(0, 0)), _anchor->size());
        const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
        menu->setGeometry(menuGeometry(anchor, menu->size(), area, _anchor->layoutDirection()));
        return false;
    }

private:
    QPointer<QWidget> _anchor;
};

}  // namespace

QRect menuGeometry(const QRect& anchor, QSize size, const QRect& window, Qt::LayoutDirection direction) {
    // right() is the last column inside, hence the + 1: an anchor from 100 to 139 and a menu 120
    // wide give x = 20, and both end at 139.
    int x = direction == Qt::RightToLeft ? anchor.left() : anchor.right() + 1 - size.width();
    x = std::max(window.left(), std::min(x, window.right() + 1 - size.width()));
    int y = anchor.bottom() + 1;
    // Goes above only when it fits there whole; otherwise it stays below and is pushed up into the
    // window.
    if (y + size.height() > window.bottom() + 1 && anchor.top() - size.height() >= window.top())
        y = anchor.top() - size.height();
    y = std::max(window.top(), std::min(y, window.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

void keepMenuInWindow(QMenu* menu, QWidget* anchor) { new MenuPlacer(menu, anchor); }

}  // namespace zarvo::ui
