#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace zarvo::ui {

// One entry of an adaptive menu. An item with sub-items opens a sub-menu (its action is not used);
// a divider follows an item that asks for one. Equal when every field is equal (actions by
// identity).
struct AdaptiveMenuItem {
    using Action = std::shared_ptr<const std::function<void()>>;

    QString title;
    QIcon icon;
    bool dividerAfter = false;
    Action onTap;
    std::optional<std::vector<AdaptiveMenuItem>> subItems;

    static Action action(std::function<void()> fn) { return std::make_shared<const std::function<void()>>(std::move(fn)); }
    bool operator==(const AdaptiveMenuItem& other) const;
};

size_t qHash(const AdaptiveMenuItem& item, size_t seed = 0);

// A drop-down menu anchored to the view its builder returns; the builder gets the toggle that
// opens the menu when it is closed and closes it when it is open.
class AdaptiveMenu : public QObject {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent, std::function<void()> toggle)>;

    AdaptiveMenu(std::vector<AdaptiveMenuItem> items, Builder builder, QWidget* parent);
    QWidget* anchor() const { return _anchor; }
    QMenu* menu() const { return _menu; }
    void toggle();

    // Fills `menu` with the entries of `items`, sub-menus to any depth.
    static void fill(QMenu* menu, const std::vector<AdaptiveMenuItem>& items);

private:
    std::vector<AdaptiveMenuItem> _items;
    QPointer<QWidget> _anchor;
    QMenu* _menu = nullptr;
};

}  // namespace zarvo::ui
