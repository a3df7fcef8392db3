#pragma once

// The routing settings page: the user's rule list with reordering and the exchange menu, the
// expandable action button that creates a rule or picks a predefined one, and the section of
// general routing options that a tab at the bottom shows and hides.

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/route_rules/notifier/rules_notifier.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace zarvo {

class PrefTile;
class RuleListView;
class RuleTileDelegate;
class RulesListModel;

// The action button that opens a small menu of labelled buttons above itself over a dimmed scrim.
// It covers the area it is given, but only takes the pointer where it shows something.
class ExpandableFab final : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString icon;
        QString label;
        std::function<void()> action;
    };
    static constexpr int kDurationMs = 250;

    explicit ExpandableFab(QWidget* area);

    void setItems(std::vector<Item> items);
    bool isOpen() const { return _open; }
    double value() const { return _value; }
    void toggle();
    void close();
    QPushButton* mainButton() const { return _main; }
    // The item's button and label (the button runs the item; the label does nothing).
    QPushButton* itemButton(int i) const;
    QLabel* itemLabel(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setValue(double value);
    void animateTo(double target);
    void relayout();

    std::vector<Item> _items;
    std::vector<QWidget*> _rows;
    QPushButton* _main = nullptr;
    // Owned by the fab and reused (never deleted while the fab lives).
    QVariantAnimation* _controller = nullptr;
    bool _open = false;
    double _value = 0;
};

class RoutingOptionsPage final : public QWidget {
    Q_OBJECT
public:
    struct Navigation {
        std::function<void(const QString& name, const QHash<QString, QString>& params)> goNamed;
        std::function<void()> back;
        // Opens the predefined-rules sheet.
        std::function<void()> showPredefinedRules;
    };

    // `routeRule`: the payload of the exchange link that opened the page, if any.
    RoutingOptionsPage(state::Container& container, std::optional<QString> routeRule, Navigation nav,
                       QWidget* parent = nullptr);

    RuleListView* list() const { return _list; }
    RulesListModel* model() const { return _model; }
    QLabel* emptyText() const { return _empty; }
    ExpandableFab* fab() const { return _fab; }
    QPushButton* generalTab() const { return _tab; }
    QWidget* generalSection() const { return _general; }
    // The exchange menu as it opens now (its content follows the rule list).
    QMenu* menu();
    // Asks, then deletes the rule.
    void askDelete(const config::Rule& rule);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render(const RuleList& rules);
    void retranslate();
    void showGeneral(bool shown, bool animate);
    void placeOverlays();
    std::shared_ptr<RulesNotifier> rules() const;

    state::Container& _container;
    std::optional<QString> _routeRule;
    bool _linkHandled = false;
    Navigation _nav;
    std::shared_ptr<const Translations> _texts;
    QLabel* _title = nullptr;
    QToolButton* _more = nullptr;
    QMenu* _menu = nullptr;
    QWidget* _area = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _empty = nullptr;
    RuleListView* _list = nullptr;
    RulesListModel* _model = nullptr;
    RuleTileDelegate* _delegate = nullptr;
    ExpandableFab* _fab = nullptr;
    QPushButton* _tab = nullptr;
    QWidget* _general = nullptr;
    // Owned by the page and reused (never deleted while the page lives).
    QVariantAnimation* _generalAnimation = nullptr;
    std::vector<PrefTile*> _tiles;
    bool _generalShown = true;
    bool _generalKnown = false;
};

}  // namespace zarvo
