#pragma once

// The page that edits one routing rule: `RulePage` shows every editable field as a row and saves
// the rule; a list field opens the list editor (`GenericListPage`, generic_list_page.h). Both work
// on the rule under edit for the rule's order id (none: a new rule).

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/route_rules/model/rule_enum.h"
#include "features/route_rules/notifier/rule_notifier.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QToolButton;

namespace zarvo {

class SettingCheckbox;
class SettingGenericList;
class SettingRadio;
class SettingRow;
class SettingText;

// Where the rule pages lead.
struct RuleEditorNavigation {
    // Opens a named route with its path parameters.
    std::function<void(const QString& name, const QHash<QString, QString>& params)> goNamed;
    // Goes back one page (none at the top of a branch).
    std::function<void()> back;
};

// The path parameter of an order id: "new" for none.
QString orderIdParam(const RuleOrderId& orderId);
// The order id of a path parameter: "new" (or anything that is not a whole number) gives none.
RuleOrderId orderIdFromParam(const QString& param);
// The field named by a path parameter ("domainSuffix"), or none.
std::optional<RuleEnum> ruleEnumFromParam(const QString& param);
// Whether the field holds a list of texts (the fields the list editor edits).
bool isRuleListField(RuleEnum field);

class RulePage final : public QWidget {
    Q_OBJECT
public:
    RulePage(state::Container& container, RuleOrderId orderId, RuleEditorNavigation nav, QWidget* parent = nullptr);

    QToolButton* saveButton() const { return _save; }
    // The row of a field (none for the fields without a row).
    SettingRow* rowOf(RuleEnum field) const;
    int rowCount() const { return int(_rows.size()); }
    void save();

private:
    void render(const config::Rule& rule);
    void retitle();
    void openList(RuleEnum field);
    std::shared_ptr<RuleNotifier> notifier() const;

    state::Container& _container;
    RuleOrderId _orderId;
    RuleEditorNavigation _nav;
    std::shared_ptr<const Translations> _texts;
    std::optional<config::Rule> _rule;
    QToolButton* _save = nullptr;
    QLabel* _title = nullptr;
    std::map<RuleEnum, SettingRow*> _fieldRows;
    std::vector<QWidget*> _rows;
    QWidget* _tunDivider = nullptr;
    QLabel* _tunDividerTitle = nullptr;
};

}  // namespace zarvo
