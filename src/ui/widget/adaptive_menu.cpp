/*
 * Builds a QMenu tree from a list of items and opens it at an anchor widget. The constructor fills
 * the menu, then calls the builder, which gets a closure over toggle() and returns the anchor.
 * Items compare and hash by the same parts: icons by cache key, actions by pointer.
 */
#include "ui/widget/adaptive_menu.h"

#include "ui/widget/menu_placement.h"

#include <QMenu>
#include <QWidget>

namespace zarvo::ui {

bool AdaptiveMenuItem::operator==(const AdaptiveMenuItem& o) const {
    return title == o.title && icon.cacheKey() == o.icon.cacheKey() && dividerAfter == o.dividerAfter && onTap == o.onTap &&
           subItems == o.subItems;
}

size_t qHash(const AdaptiveMenuItem& item, size_t seed) {
    size_t h = ::qHash(item.title, seed) ^ ::qHash(item.icon.cacheKey(), seed) ^ ::qHash(item.dividerAfter, seed) ^
               std::hash<const void*>()(item.onTap.get());
    // A missing list and an empty one hash alike though they are unequal, which a hash may do.
    if (item.subItems)
        for (const auto& sub : *item.subItems) h = h * 31 + qHash(sub, seed);
    return h;
}

AdaptiveMenu::AdaptiveMenu(std::vector<AdaptiveMenuItem> items, Builder builder, QWidget* parent)
    : QObject(parent), _items(std::move(items)) {
    _menu = new QMenu(parent);
    _menu->setObjectName(QStringLiteral("adaptiveMenu"));
    fill(_menu, _items);
    _anchor = builder(parent, [this] { toggle(); });
    if (_anchor) keepMenuInWindow(_menu, _anchor);
}

void AdaptiveMenu::toggle() {
    if (_menu->isVisible()) {
        _menu->close();
        return;
    }
    // A first position at the anchor's lower left corner; the placer set by keepMenuInWindow()
    // corrects it as the menu shows.
    const QPoint at = _anchor ? _anchor->mapToGlobal(QPoint(0, _anchor->height())) : QPoint();
    _menu->popup(at);
}

void AdaptiveMenu::fill(QMenu* menu, const std::vector<AdaptiveMenuItem>& items) {
    // Every divider asked for is drawn, the one after the last item too (a menu drops a trailing
    // separator unless told not to).
    menu->setSeparatorsCollapsible(false);
    for (const AdaptiveMenuItem& item : items) {
        if (item.subItems) {
            QMenu* sub = menu->addMenu(item.icon, item.title);
            fill(sub, *item.subItems);
        } else {
            QAction* action = menu->addAction(item.icon, item.title);
            // The connection holds its own share of the action, so the entry works without `items`
            // staying alive.
            if (item.onTap) QObject::connect(action, &QAction::triggered, menu, [fn = item.onTap] { (*fn)(); });
        }
        if (item.dividerAfter) menu->addSeparator();
    }
}

}  // namespace zarvo::ui
