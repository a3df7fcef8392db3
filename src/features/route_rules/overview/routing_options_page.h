#pragma once

// The routing settings page: the user's rule list with reordering and the exchange menu, the
// expandable action button that creates a rule or picks a predefined one, and the section of
// general routing options that a tab at the bottom shows and hides.

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/route_rules/widget/expandable_fab.h"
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
