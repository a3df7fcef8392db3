// The editing state of a rule: the rule under edit, whether it is edited, its list fields, and the
// save on leaving the editor.

#include "core/dialog/dialog_checkbox_notifier.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "features/route_rules/route_rules_test_env.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

namespace zarvo {
namespace {

// Drives the rule editor's state against a real store that already holds one rule. An editor is
// keyed by the rule's order, or by nullopt for a new rule, and holds its own copy. Updates change
// that copy, the edited flag compares it with the stored rule, and save() or the exit hook writes
// it to the store. List fields and the protocol dialog have holders of their own. Tests call
// open() first, so that the copy lives on between calls.
class RuleEditingTest : public test::RouteRulesTest {
protected:
    void SetUp() override {
        RouteRulesTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before the store is used.
        if (HasFatalFailure()) return;
        // The only stored rule gets order 0, which is why the tests open 0 and expect example.com
        // under field 15.
        config::Rule stored = named(QStringLiteral("Stored"));
        stored.add_domain("example.com");
        ASSERT_TRUE(rules()->addRule(stored));
    }
    // Keeps the editor's holders alive as its pages do.
    void open(RuleOrderId id) {
        // The callbacks do nothing; holding the subscriptions is what matters.
        _subs.push_back(container->listen(ruleNotifierProvider(id), [](const auto&, const auto&) {}));
        _subs.push_back(container->listen(isRuleEditedProvider(id), [](const auto&, const auto&) {}));
    }
    // Drops the subscriptions, then runs the pending events so that work queued by the release is
    // done before the test goes on.
    void closeAll() {
        _subs.clear();
        test::drainEvents();
    }
    std::shared_ptr<RuleNotifier> editor(RuleOrderId id) { return container->notifier(ruleNotifierProvider(id)); }
    config::Rule edited(RuleOrderId id) { return container->read(ruleNotifierProvider(id)); }
    bool isEdited(RuleOrderId id) { return container->read(isRuleEditedProvider(id)); }
    // Keys are field numbers and an unset field has no key, so comparing this text checks presence
    // as well as values.
    std::string fields(RuleOrderId id) { return route_rule_codec::toFieldNumberJson(edited(id)); }

    std::vector<state::Subscription> _subs;
};

TEST_F(RuleEditingTest, ANewRuleHasItsDefaultsAndIsAppendedSwitchedOn) {
    open(std::nullopt);
    // Fields 1 and 2, the order and the switch, are still missing; they are filled in by the time
    // the rule is in the list.
    EXPECT_EQ(fields(std::nullopt), R"({"3":"Rule","4":1,"9":0})");
    // A new rule counts as edited before anything is typed.
    EXPECT_TRUE(isEdited(std::nullopt));
    ASSERT_TRUE(editor(std::nullopt)->update(RuleEnum::portRange, QStringList{QStringLiteral("443")}));
    ASSERT_TRUE(editor(std::nullopt)->save());
    ASSERT_EQ(list().size(), 2u);
    // The order is 1 because one rule was stored before it.
    EXPECT_EQ(route_rule_codec::toFieldNumberJson(list()[1]), R"({"1":1,"2":true,"3":"Rule","4":1,"9":0,"10":["443"]})");
}

TEST_F(RuleEditingTest, UpdatesKeepPresenceAndTypingTheOldValueBackIsNoEdit) {
    open(0);
    EXPECT_FALSE(isEdited(0));
    ASSERT_TRUE(editor(0)->update(RuleEnum::name, QStringLiteral("Changed")));
    EXPECT_TRUE(isEdited(0));
    // The flag follows from comparing values, not from an update having happened, so restoring the
    // old name clears it.
    ASSERT_TRUE(editor(0)->update(RuleEnum::name, QStringLiteral("Stored")));
    EXPECT_FALSE(isEdited(0));

    // Choices go in as their numbers; unset fields stay unset.
    ASSERT_TRUE(editor(0)->update(RuleEnum::outbound, RuleChoice{3}));
    ASSERT_TRUE(editor(0)->update(RuleEnum::protocol, RuleChoices{{2, 0}}));
    // The protocol numbers keep the order given, 2 before 0, and are not sorted.
    EXPECT_EQ(fields(0), R"({"1":0,"2":true,"3":"Stored","4":3,"12":[2,0],"15":["example.com"]})");
    // A default value set differs from unset; an empty list equals unset.
    ASSERT_TRUE(editor(0)->update(RuleEnum::outbound, RuleChoice{0}));
    ASSERT_TRUE(editor(0)->update(RuleEnum::protocol, RuleChoices{}));
    // Only the outbound makes the difference here: its 0 is set where the stored rule has none,
    // while the emptied protocol list matches the stored one.
    EXPECT_TRUE(isEdited(0));
    // A text for a list field is refused by returning false.
    EXPECT_FALSE(editor(0)->update(RuleEnum::domain, QStringLiteral("not a list")));

    // The edit lives apart from the store until saved, and the store's changes do not reset it.
    EXPECT_FALSE(list()[0].has_outbound());
    ASSERT_TRUE(rules()->updateEnabled(false, 0));
    // The store's copy is now switched off, but the copy under edit was taken earlier and still
    // says on.
    EXPECT_TRUE(edited(0).enabled());
    ASSERT_TRUE(editor(0)->save());
    // Saving an existing rule replaces it in place, unlike the new rule above, which is appended.
    EXPECT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].outbound(), config::proxy);
    EXPECT_EQ(list()[0].list_order(), 0u);
}

TEST_F(RuleEditingTest, ListFieldsRefuseDuplicatesAndWriteBackAtOnce) {
    open(0);
    // A list holder is keyed by rule and field together, so each list field of a rule has its own.
    const auto key = std::make_pair(RuleOrderId(0), RuleEnum::portRange);
    auto keep = container->listen(genericListNotifierProvider(key), [](const auto&, const auto&) {});
    auto ports = container->notifier(genericListNotifierProvider(key));
    ports->add(QStringLiteral("80"));
    ports->add(QStringLiteral("80"));
    // A null value is dropped without a message: the single error below comes from the second 80.
    ports->add(std::nullopt);
    EXPECT_EQ(container->read(genericListNotifierProvider(key)), QStringList{QStringLiteral("80")});
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Value is exist")});
    ports->add(QStringLiteral("443"));
    // The list is now 80, 443, so changing index 1 to 80 would make a duplicate.
    ports->update(1, QStringLiteral("80"));
    ports->update(0, QStringLiteral("80"));  // its own value counts too
    // One refused add and two refused updates make three.
    EXPECT_EQ(toasts->errors.size(), 3);
    ports->update(1, QStringLiteral("8443"));
    // The ports are already in the rule under edit, though nothing has been saved.
    EXPECT_EQ(fields(0), R"({"1":0,"2":true,"3":"Stored","10":["80","8443"],"15":["example.com"]})");
    ports->remove(0);
    EXPECT_EQ(container->read(genericListNotifierProvider(key)), QStringList{QStringLiteral("8443")});
    EXPECT_TRUE(isEdited(0));
    ports->reset();
    EXPECT_FALSE(isEdited(0));  // the stored rule had no ports

    // A list page opened later starts from the rule under edit.
    const auto domains = std::make_pair(RuleOrderId(0), RuleEnum::domain);
    auto keepDomains = container->listen(genericListNotifierProvider(domains), [](const auto&, const auto&) {});
    EXPECT_EQ(container->read(genericListNotifierProvider(domains)), QStringList{QStringLiteral("example.com")});
}

TEST_F(RuleEditingTest, LeavingAnEditedRuleSavesItWithTheAutoSaveNotice) {
    const auto hook = container->read(ruleExitHookProvider);
    ASSERT_NE(hook, nullptr);
    open(0);
    // Nothing was edited, so leaving neither saves nor shows a notice.
    hook->leavingRule(0);
    EXPECT_TRUE(toasts->successes.isEmpty());
    ASSERT_TRUE(editor(0)->update(RuleEnum::name, QStringLiteral("Renamed")));
    hook->leavingRule(0);
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Changes auto-saved successfully")});
    EXPECT_EQ(list()[0].name(), "Renamed");
    EXPECT_EQ(onDisk()[0].name(), "Renamed");
    // Closes the editor first, so the next call runs without the test holding one open.
    closeAll();
    hook->leavingRule(7);  // no such rule: nothing
    EXPECT_EQ(toasts->successes.size(), 1);
}

TEST_F(RuleEditingTest, TheProtocolDialogKeepsTheOrderOfChoosing) {
    // The provider's key is the selection the dialog starts with, here empty.
    const QStringList none;
    auto keep = container->listen(dialogCheckboxNotifierProvider(none), [](const auto&, const auto&) {});
    auto box = container->notifier(dialogCheckboxNotifierProvider(none));
    box->update(QStringLiteral("quic"));
    box->update(QStringLiteral("tls"));
    EXPECT_EQ(container->read(dialogCheckboxNotifierProvider(none)), (QStringList{QStringLiteral("quic"), QStringLiteral("tls")}));
    // update() toggles: a value already chosen is taken out and the rest keep their order.
    box->update(QStringLiteral("quic"));
    EXPECT_EQ(container->read(dialogCheckboxNotifierProvider(none)), QStringList{QStringLiteral("tls")});
}

}  // namespace
}  // namespace zarvo
