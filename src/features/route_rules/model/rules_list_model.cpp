/*
 * Holds a copy of the rules and tells the views what changed when a new list comes in. The list
 * orders, compared row by row, decide between a full reset and an in-place update. An in-place
 * update keeps the rows, so the views' selection and scroll position survive it.
 */
#include "features/route_rules/model/rules_list_model.h"

#include "features/route_rules/notifier/rules_notifier.h"

namespace zarvo {

QVariant RulesListModel::data(const QModelIndex& index, int role) const {
    const config::Rule* rule = ruleAt(index.row());
    if (!rule || !index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return QString::fromStdString(rule->name());
    if (role == Qt::UserRole) return uint(rule->list_order());
    return {};
}

void RulesListModel::setRules(std::vector<config::Rule> rules) {
    bool sameShape = rules.size() == _rules.size();
    for (std::size_t i = 0; sameShape && i < rules.size(); ++i)
        sameShape = rules[i].list_order() == _rules[i].list_order();
    if (!sameShape) {
        beginResetModel();
        _rules = std::move(rules);
        endResetModel();
        return;
    }
    // One signal over the rows that changed (a reorder changes many at once).
    int first = -1, last = -1;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The enabled flag is compared beside sameRule, by value and by presence: going from unset
        // to an explicit false counts as a change.
        if (rules[i].enabled() == _rules[i].enabled() && rules[i].has_enabled() == _rules[i].has_enabled() &&
            sameRule(rules[i], _rules[i]))
            continue;
        _rules[i] = std::move(rules[i]);
        if (first < 0) first = int(i);
        last = int(i);
    }
    // If rows 1 and 4 changed, the signal covers 1 to 4, unchanged rows included. Without a change
    // nothing is emitted.
    if (first >= 0) emit dataChanged(index(first), index(last));
}

const config::Rule* RulesListModel::ruleAt(int row) const {
    if (row < 0 || row >= int(_rules.size())) return nullptr;
    return &_rules[std::size_t(row)];
}

}  // namespace zarvo
