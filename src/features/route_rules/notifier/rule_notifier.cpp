/*
 * Keeps the draft of one rule while it is edited, apart from the stored list, and writes it back
 * on save. RuleNotifier holds the draft and changes it field by field through its JSON form.
 * GenericListNotifier holds one list field of that draft and passes each change on to
 * RuleNotifier. isRuleEditedProvider compares the draft with the stored rule, and the exit hook
 * uses it to save on leaving only when something differs. The stored list changes only through
 * RuleNotifier's save.
 */
#include "features/route_rules/notifier/rule_notifier.h"

#include "core/localization/translations_provider.h"
#include "core/notification/notice_services.h"
#include "tavrikcore/route_rule/field_number_json.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

// Looks for the first rule with this list order and returns a copy, so the result doesn't depend
// on the list staying alive.
std::optional<config::Rule> storedRule(const RuleList& list, std::uint32_t orderId) {
    for (const auto& rule : list.rules)
        if (rule.list_order() == orderId) return rule;
    return std::nullopt;
}

// The JSON key is the field number as text: name, at position 2, becomes "3".
std::string keyOf(RuleEnum field) { return std::to_string(ruleFieldNumber(field)); }

// Gives each kind of value the shape written into the rule's JSON. Choices go in as decimal
// strings, so a set of the numbers 1 and 2 becomes ["1","2"]. The last branch takes whatever type
// is left, so a new alternative without a numbers member won't compile.
nlohmann::ordered_json jsonOf(const RuleFieldValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) {
                return v.toStdString();
            } else if constexpr (std::is_same_v<V, bool>) {
                return v;
            } else if constexpr (std::is_same_v<V, QStringList>) {
                auto list = nlohmann::ordered_json::array();
                for (const auto& item : v) list.push_back(item.toStdString());
                return list;
            } else if constexpr (std::is_same_v<V, RuleChoice>) {
                return std::to_string(v.number);
            } else {
                auto list = nlohmann::ordered_json::array();
                for (const int number : v.numbers) list.push_back(std::to_string(number));
                return list;
            }
        },
        value);
}

}  // namespace

config::Rule RuleNotifier::build(state::Ref& ref) {
    if (_orderId) {
        // Read, not watched: a change of the stored list must not rebuild the draft and throw away
        // unsaved edits.
        const auto found = storedRule(ref.read(rulesNotifierProvider), *_orderId);
        if (!found) logger().debug(QStringLiteral("no stored rule with order [%1]").arg(*_orderId));
        // An order without a stored rule gives an empty draft, without the defaults set below for
        // a new rule.
        return found.value_or(config::Rule());
    }
    config::Rule rule;
    const auto texts = ref.read(translationsProvider);
    // The translations may not be loaded yet, in which case the new rule gets an English name.
    rule.set_name((texts.hasValue() ? texts.requireValue()->pages().settings().routing().routeRule().rule().title()
                                    : QStringLiteral("Rule"))
                      .toStdString());
    rule.set_outbound(config::direct);
    rule.set_network(config::all);
    return rule;
}

// Replaces one field by writing the draft as JSON, setting the field's key and decoding the whole
// again, so one path serves every field type. A value the decoder rejects leaves the draft as it
// was and returns false.
bool RuleNotifier::update(RuleEnum field, const RuleFieldValue& value) {
    auto map = field_number_json::write(state());
    map[keyOf(field)] = jsonOf(value);
    auto next = route_rule_codec::ruleFromJson(map.dump());
    if (!next) {
        logger().warning(QStringLiteral("cannot set [%1]").arg(ruleEnumText(field)), next.error());
        return false;
    }
    setState(std::move(*next));
    return true;
}

RuleStoreResult RuleNotifier::save() {
    auto rules = ref().container().notifier(rulesNotifierProvider);
    // With an order the stored rule is updated; without one the draft is added as a new rule.
    if (_orderId) return rules->updateRule(state());
    return rules->addRule(state());
}

// One draft for each order, and one for the empty order, which stands for a rule not stored yet.
// Being autoDispose, a draft isn't kept once nothing uses it.
const state::Family<state::NotifierProvider<RuleNotifier>, RuleOrderId> ruleNotifierProvider([](const RuleOrderId& orderId) {
    return std::make_unique<state::NotifierProvider<RuleNotifier>>(
        QStringLiteral("ruleNotifierProvider"), state::Lifetime::autoDispose,
        [orderId] { return std::make_shared<RuleNotifier>(orderId); });
});

const state::Family<state::Provider<bool>, RuleOrderId> isRuleEditedProvider([](const RuleOrderId& orderId) {
    return std::make_unique<state::Provider<bool>>(QStringLiteral("isRuleEditedProvider"), state::Lifetime::autoDispose,
                                                   [orderId](state::Ref& ref) {
                                                       // A new rule has nothing to be compared with, so it
                                                       // counts as edited from the start.
                                                       if (!orderId) return true;
                                                       const config::Rule edited = ref.watch(ruleNotifierProvider(orderId));
                                                       const auto stored = storedRule(ref.watch(rulesNotifierProvider), *orderId);
                                                       // A rule deleted from the stored list counts as not
                                                       // edited, so leaving its editor doesn't try to save
                                                       // it.
                                                       return stored.has_value() && !sameRule(edited, *stored);
                                                   });
});

// ---- GenericListNotifier ------------------------------------------------------------------------

QStringList GenericListNotifier::build(state::Ref& ref) {
    // Read once, since this notifier's own save updates the draft; watching it would rebuild the
    // list after each change.
    const auto map = field_number_json::write(ref.read(ruleNotifierProvider(_ruleListOrder)));
    QStringList out;
    const auto it = map.find(keyOf(_ruleEnum));
    // A field that isn't set has no key in the JSON and gives an empty list.
    if (it == map.end() || !it->is_array()) return out;
    // Entries that aren't strings are shown as their JSON text, so a number 5 becomes "5".
    for (const auto& item : *it) out << (item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString::fromStdString(item.dump()));
    return out;
}

// An absent value is refused silently, a duplicate with a toast. The comparison is exact, so case
// and spaces matter.
bool GenericListNotifier::isValid(const std::optional<QString>& value) {
    if (!value) return false;
    if (!state().contains(*value)) return true;
    if (auto toasts = ref().read(toastServiceProvider)) toasts->showErrorToast(duplicateText());
    return false;
}

// Sets its own state first, then the field in the draft. The state gets a copy because the list is
// moved away in the second step. Nothing is stored yet; that takes RuleNotifier's save.
void GenericListNotifier::save(QStringList list) {
    setState(list);
    ref().container().notifier(ruleNotifierProvider(_ruleListOrder))->update(_ruleEnum, RuleFieldValue(std::move(list)));
}

void GenericListNotifier::add(const std::optional<QString>& value) {
    if (!isValid(value)) return;
    QStringList next = state();
    next.append(*value);
    save(std::move(next));
}

void GenericListNotifier::update(int index, const std::optional<QString>& value) {
    // The index is tested before the value, so a row that is gone doesn't raise a duplicate toast.
    if (index < 0 || index >= state().size() || !isValid(value)) return;
    QStringList next = state();
    next[index] = *value;
    save(std::move(next));
}

void GenericListNotifier::remove(int index) {
    if (index < 0 || index >= state().size()) return;
    QStringList next = state();
    next.removeAt(index);
    save(std::move(next));
}

void GenericListNotifier::reset() { save({}); }

// The key pairs the order with the field, so two list fields of one rule have separate states but
// write into the same draft.
const state::Family<state::NotifierProvider<GenericListNotifier>, std::pair<RuleOrderId, RuleEnum>> genericListNotifierProvider(
    [](const std::pair<RuleOrderId, RuleEnum>& arg) {
        return std::make_unique<state::NotifierProvider<GenericListNotifier>>(
            QStringLiteral("genericListNotifierProvider"), state::Lifetime::autoDispose,
            [arg] { return std::make_shared<GenericListNotifier>(arg.first, arg.second); });
    });

// ---- the editor's exit --------------------------------------------------------------------------

void RuleEditorExitHook::leavingRule(std::uint32_t orderId) {
    if (!_link.alive()) return;
    try {
        if (!_link.read(isRuleEditedProvider(orderId))) return;
        // A failed save ends here, so the success toast appears only after the rule was stored.
        if (auto saved = _link.notifier(ruleNotifierProvider(orderId))->save(); !saved) return;
        const auto texts = _link.read(translationsProvider);
        if (texts.hasValue()) _link.read(toastServiceProvider)->showSuccessToast(texts.requireValue()->common().msg().autoSave().success());
    } catch (...) {
        logger().warning(QStringLiteral("error saving the rule on leaving"), std::current_exception());
    }
}

}  // namespace zarvo
