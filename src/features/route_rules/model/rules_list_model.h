#pragma once

#include "v2/config/route_rule.pb.h"

#include <QAbstractListModel>

#include <vector>

namespace zarvo {

// The routing rules as a list: each row a rule, its name as the display text and its list order
// under Qt::UserRole.
class RulesListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rules.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    // Takes the new list: with the same list orders in the same places, only the rows whose rule
    // changed are repainted; otherwise the rows are reset.
    void setRules(std::vector<config::Rule> rules);
    const config::Rule* ruleAt(int row) const;
    const std::vector<config::Rule>& rules() const { return _rules; }

private:
    std::vector<config::Rule> _rules;
};

}  // namespace zarvo
