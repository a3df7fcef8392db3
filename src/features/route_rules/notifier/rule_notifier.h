#pragma once

// The editing state of one routing rule: the rule under edit apart from the stored list until it
// is saved, whether it differs from the stored rule, and the list fields edited one at a time.

#include "core/logger/logger.h"
#include "core/router/router_delegate.h"
#include "core/state/entry_link.h"
#include "core/state/providers.h"
#include "features/route_rules/model/rule_enum.h"
#include "features/route_rules/notifier/rules_notifier.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace zarvo {

// The list order of a stored rule (unsigned 32-bit, as stored), or none for a new rule.
using RuleOrderId = std::optional<std::uint32_t>;

// A value for one field: a text (`name`), a switch, a list of texts, one choice number (`outbound`,
// `network`) or a list of choice numbers (`protocol`).
struct RuleChoice {
    int number;
};
struct RuleChoices {
    QList<int> numbers;
};
using RuleFieldValue = std::variant<QString, bool, QStringList, RuleChoice, RuleChoices>;

class RuleNotifier final : public state::Notifier<config::Rule>, private log::AppLogger<RuleNotifier> {
public:
    explicit RuleNotifier(RuleOrderId orderId) : _orderId(orderId) {}

    // A new rule: named with the language's rule title, outbound direct, network all, nothing
    // else set. A stored rule: the first of the store with that list order, read once (an order
    // nobody has gives an empty rule).
    config::Rule build(state::Ref& ref) override;

    // Replaces one field, keeping every other field as it is (unset ones unset). A value of the
    // wrong kind for the field changes nothing and yields false.
    bool update(RuleEnum field, const RuleFieldValue& value);
    // Hands the rule to the store: in place of the stored rule, or appended as a new one.
    RuleStoreResult save();

    bool holdsStoredRule() const { return _orderId.has_value(); }

private:
    RuleOrderId _orderId;
};

// Auto-disposed, one per order id.
extern const state::Family<state::NotifierProvider<RuleNotifier>, RuleOrderId> ruleNotifierProvider;
// Whether the rule under edit can be saved: always for a new rule; for a stored one, whether it
// differs from the store's rule with that list order (false once that rule is gone).
extern const state::Family<state::Provider<bool>, RuleOrderId> isRuleEditedProvider;

// One list field of the rule under edit. Every change goes back to the rule at once.
class GenericListNotifier final : public state::Notifier<QStringList>, private log::AppLogger<GenericListNotifier> {
public:
    GenericListNotifier(RuleOrderId orderId, RuleEnum field) : _ruleListOrder(orderId), _ruleEnum(field) {}

    QStringList build(state::Ref& ref) override;

    void add(const std::optional<QString>& value);
    void update(int index, const std::optional<QString>& value);
    void remove(int index);
    void reset();

    // The notice of a value that is already in the list.
    static QString duplicateText() { return QStringLiteral("Value is exist"); }

private:
    bool isValid(const std::optional<QString>& value);
    void save(QStringList list);

    RuleOrderId _ruleListOrder;
    RuleEnum _ruleEnum;
};

extern const state::Family<state::NotifierProvider<GenericListNotifier>, std::pair<RuleOrderId, RuleEnum>>
    genericListNotifierProvider;

// Leaving the editor of a stored rule that was edited saves it and shows the auto-save notice.
class RuleEditorExitHook final : public RuleExitHook, private log::AppLogger<RuleEditorExitHook> {
public:
    explicit RuleEditorExitHook(state::EntryLink link) : _link(std::move(link)) {}
    void leavingRule(std::uint32_t orderId) override;

private:
    state::EntryLink _link;
};

}  // namespace zarvo
