// The rule editor pages over the real rule store and the window's real dialogs: the rule page's
// rows and its check mark, the exit hook, and the list editor's additions, refusals and clearing.

#include "features/route_rules/overview/generic_list_page.h"
#include "features/route_rules/overview/rule_page.h"
#include "features/route_rules/widget/setting_radio.h"
#include "features/route_rules/widget/setting_row.h"
#include "features/route_rules/widget/setting_text.h"

#include "core/router/router_delegate.h"
#include "features/app/notifier/go_router_notifier.h"
#include "routing_view_env.h"
#include "ui/custom_text_form_field.h"
#include "ui/overlay/setting_radio_dialog.h"
#include "ui/overlay/setting_text_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>

namespace zarvo {
namespace {

// Navigation is recorded instead of carried out: `routes` collects the named routes a page asks
// for and `backs` counts its requests to go back. A page therefore stays open after saving, and a
// test can go on editing it.
class RulePagesTest : public test::RoutingViewTest {
protected:
    RulePage* openRule(RuleOrderId orderId) {
        RuleEditorNavigation nav;
        nav.goNamed = [this](const QString& name, const QHash<QString, QString>& params) { routes.push_back({name, params}); };
        nav.back = [this] { ++backs; };
        return show(new RulePage(container(), orderId, nav));
    }
    // Shares the `backs` counter with openRule(), so a test that opens both pages can't tell from
    // the count which one went back.
    GenericListPage* openList(RuleOrderId orderId, RuleEnum field) {
        return show(new GenericListPage(container(), orderId, field, [this] { ++backs; }));
    }
    // Types `text` into the open text dialog and presses OK.
    ui::SettingTextDialog* type(const QString& text) {
        // Returns null when no text dialog turns up within waitTop()'s three seconds. It doesn't
        // wait for the dialog to close, because a refused text leaves it open; callers check for
        // that themselves.
        auto* dialog = waitTop<ui::SettingTextDialog>();
        if (!dialog) return nullptr;
        dialog->field()->setText(text);
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        test::drainEvents();
        return dialog;
    }
    void closeTop() {
        at.layer->dismissTop();
        ASSERT_TRUE(test::waitUntil([&] { return at.layer->top() == nullptr; }));
    }
    // The validator's message, when it lies whole inside the dialog's visible area (within the
    // dialog on the layer and not scrolled out of its body).
    QString fieldError(ui::SettingTextDialog* dialog) {
        // An empty result covers three cases: no error label, a hidden one, or one that is partly
        // cut off. Comparing the result with the expected message thus checks both the wording and
        // that the user can read it.
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("fieldError"));
        if (!error || !error->isVisible()) return {};
        // The label and the scroll viewport are both mapped into the dialog's coordinates before
        // they are compared. Intersecting with the viewport matters because a label scrolled out
        // of the body still lies inside the dialog's rectangle and still counts as visible to Qt.
        QRect visible = dialog->rect();
        if (auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("dialogScroll")))
            visible &= QRect(scroll->viewport()->mapTo(dialog, QPoint(0, 0)), scroll->viewport()->size());
        const QRect label(error->mapTo(dialog, QPoint(0, 0)), error->size());
        const bool onLayer = at.layer->rect().contains(dialog->geometry());
        return onLayer && visible.contains(label) ? error->text() : QString();
    }

    std::vector<std::pair<QString, QHash<QString, QString>>> routes;
    int backs = 0;
};

// An empty order id means a rule that is not stored yet. Its defaults are enough to save, so the
// check mark is enabled without an edit, unlike on the page of a stored rule.
TEST_F(RulePagesTest, ANewRuleCanBeSavedAtOnceAndItsListRowsOpenTheEditorForNew) {
    auto* page = openRule(std::nullopt);
    EXPECT_EQ(page->rowCount(), 20);
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(static_cast<SettingRow*>(page->rowOf(RuleEnum::name))->subtitle(), QStringLiteral("Rule"));
    EXPECT_EQ(page->rowOf(RuleEnum::outbound)->subtitle(), QStringLiteral("Direct"));
    EXPECT_EQ(page->rowOf(RuleEnum::protocol)->subtitle(), QStringLiteral("All"));
    EXPECT_EQ(page->rowOf(RuleEnum::packageName), nullptr) << "no row for package names";

    page->rowOf(RuleEnum::domainSuffix)->click();
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].first, QStringLiteral("genericList"));
    // A rule without an order has no number to put in the route, so the parameter carries the word
    // "new" in its place.
    EXPECT_EQ(routes[0].second.value(QStringLiteral("orderId")), QStringLiteral("new"));
    EXPECT_EQ(routes[0].second.value(QStringLiteral("ruleEnum")), QStringLiteral("domainSuffix"));

    page->saveButton()->click();
    // The rule receives its order on saving: the store was empty, so it becomes 0.
    EXPECT_EQ(names(), QStringList{QStringLiteral("0:Rule")});
    EXPECT_TRUE(list()[0].enabled());
    EXPECT_EQ(backs, 1);
}

TEST_F(RulePagesTest, TheCheckMarkFollowsWhetherTheStoredRuleWasEdited) {
    addRules(2);
    // The argument is the order and not a count: of r0 and r1, order 1 opens r1.
    auto* page = openRule(1);
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->rowOf(RuleEnum::name)->subtitle(), QStringLiteral("r1"));

    page->rowOf(RuleEnum::name)->click();
    // The spaces around the text are trimmed before the name reaches the edited rule, as the
    // subtitle check below shows.
    ASSERT_NE(type(QStringLiteral("  renamed  ")), nullptr);
    EXPECT_EQ(page->rowOf(RuleEnum::name)->subtitle(), QStringLiteral("renamed"));
    EXPECT_TRUE(page->saveButton()->isEnabled());

    // Typing the old name back: nothing to save any more.
    page->rowOf(RuleEnum::name)->click();
    ASSERT_NE(type(QStringLiteral("r1")), nullptr);
    // The check mark depends on comparing the edited rule with the stored one, not on a flag set
    // by the first edit. r1 to "renamed" and back to r1 therefore counts as unedited.
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("0:r0"), QStringLiteral("1:r1")}));
}

// A stored rule with no outbound reads as Proxy, while a new rule starts with Direct. Reset picks
// Direct explicitly, which differs from the stored rule and so enables the check mark.
TEST_F(RulePagesTest, TheOutboundDialogsResetChoosesDirect) {
    addRules(1);
    auto* page = openRule(0);
    EXPECT_EQ(page->rowOf(RuleEnum::outbound)->subtitle(), QStringLiteral("Proxy")) << "unset reads as proxy";
    page->rowOf(RuleEnum::outbound)->click();
    auto* dialog = waitTop<ui::SettingRadioDialog>();
    ASSERT_NE(dialog, nullptr);
    QPushButton* reset = nullptr;
    // The button is found by its translation key and not by its shown text, so the search doesn't
    // depend on the language or the order of the buttons.
    for (QPushButton* button : dialog->buttons())
        if (button->property("textKey").toString() == QStringLiteral("common.reset")) reset = button;
    ASSERT_NE(reset, nullptr);
    reset->click();
    // The dialog's answer reaches the page through the event loop, so the subtitle is polled
    // rather than read right after the click.
    ASSERT_TRUE(test::waitUntil([&] { return page->rowOf(RuleEnum::outbound)->subtitle() == QStringLiteral("Direct"); }));
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

// Three departures are played on one page: after a save by hand, after an unsaved edit, and once
// more with nothing new. Only the second may write and show the notice.
TEST_F(RulePagesTest, LeavingAnEditedRuleSavesItOnceWithTheNoticeAndTheCheckMarkSavesNothingTwice) {
    addRules(1);
    const auto hook = container().read(ruleExitHookProvider);
    auto* page = openRule(0);
    page->rowOf(RuleEnum::name)->click();
    ASSERT_NE(type(QStringLiteral("saved by hand")), nullptr);
    page->saveButton()->click();
    EXPECT_EQ(backs, 1);
    // The hook is called directly with the rule's order, since the fixture's `back` only counts
    // and no route is really left.
    hook->leavingRule(0);
    EXPECT_TRUE(toasts->successes.isEmpty()) << "saved already: leaving saves nothing";
    EXPECT_EQ(names(), QStringList{QStringLiteral("0:saved by hand")});

    page->rowOf(RuleEnum::name)->click();
    ASSERT_NE(type(QStringLiteral("saved on leaving")), nullptr);
    hook->leavingRule(0);
    EXPECT_EQ(names(), QStringList{QStringLiteral("0:saved on leaving")});
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Changes auto-saved successfully")});
    // The automatic save made the stored rule equal to the edited one, so a second departure finds
    // no difference and the number of notices stays at one.
    hook->leavingRule(0);
    EXPECT_EQ(toasts->successes.size(), 1);
}

TEST_F(RulePagesTest, ARuleWithAnOrderAboveTheSignedRangeOpensFromItsRouteAndIsSavedOnLeaving) {
    config::Rule big;
    // 3000000000 is above 2147483647, the largest signed 32-bit value, but below the unsigned
    // limit of 4294967295. Any step that passed the order through a signed int would lose the
    // rule.
    big.set_list_order(3000000000u);
    big.set_enabled(true);
    big.set_name("big");
    // replaceAll() keeps the order the rule carries, whereas addRules() gets orders counted from
    // 0, so this is how the test plants such a large one.
    ASSERT_TRUE(rules()->replaceAll({big}).has_value());
    const QHash<QString, QString> params{{QStringLiteral("orderId"), QStringLiteral("3000000000")}};
    // The order is parsed from the same parameter text that leavingRoute() gets below, so opening
    // and leaving must both turn "3000000000" into the same rule.
    auto* page = openRule(orderIdFromParam(params.value(QStringLiteral("orderId"))));
    EXPECT_EQ(page->rowOf(RuleEnum::name)->subtitle(), QStringLiteral("big"));
    page->rowOf(RuleEnum::name)->click();
    ASSERT_NE(type(QStringLiteral("bigger")), nullptr);

    GoRouterNotifer::Deps deps;
    // Only the exit hook is filled in; this test uses the router for nothing but leavingRoute(),
    // which passes the departure on to that hook.
    deps.ruleExitHook = container().read(ruleExitHookProvider);
    GoRouterNotifer router(std::move(deps));
    RouteDef rule;
    rule.name = QStringLiteral("rule");
    router.leavingRoute(rule, params);
    EXPECT_EQ(names(), QStringList{QStringLiteral("3000000000:bigger")});
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Changes auto-saved successfully")});
}

// Both pages are open over one container and work on the same edited rule, so the rule page's
// count follows the list editor before anything is saved.
TEST_F(RulePagesTest, TheListEditorRefusesBadAndRepeatedValuesAndClearsAfterConfirmation) {
    addRules(1);
    auto* rulePage = openRule(0);
    auto* page = openList(0, RuleEnum::portRange);
    EXPECT_FALSE(page->clearButton()->isEnabled());
    EXPECT_FALSE(page->addButton()->text().isEmpty()) << "empty: the wide button";

    // A port the check refuses keeps the dialog open with the check's message.
    page->addButton()->click();
    auto* dialog = type(QStringLiteral("65535"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(at.layer->top(), dialog);
    EXPECT_TRUE(fieldError(dialog).startsWith(QStringLiteral("Valid \"Port\" or \"Port Range\" like"))) << fieldError(dialog).toStdString();
    EXPECT_EQ(page->model()->rowCount(), 0);
    // The refused dialog is still open and is used again. An empty text has a message of its own,
    // apart from the one about the port format.
    dialog->field()->setText(QString());
    dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(fieldError(dialog), QStringLiteral("Can not be empty"));
    // No click on the add button comes first, because type() picks up the dialog that the two
    // refusals left open.
    type(QStringLiteral("80"));
    ASSERT_TRUE(test::waitUntil([&] { return page->model()->rowCount() == 1; }));

    // The same value again: refused with the notice.
    page->addButton()->click();
    type(QStringLiteral("80"));
    // A repeated value passes the dialog's own check, so the dialog closes; the list refuses it
    // afterwards with a toast. A badly formed value never gets that far.
    ASSERT_TRUE(test::waitUntil([&] { return at.layer->top() == nullptr; }));
    EXPECT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(toasts->errors, QStringList{QStringLiteral("Value is exist")});

    // Together with the earlier 80 this makes 80, 443 and 1:65000, in the order they were added.
    // The index used by editValue() below relies on that order.
    for (const char* port : {"443", "1:65000"}) {
        page->addButton()->click();
        type(QString::fromLatin1(port));
    }
    ASSERT_TRUE(test::waitUntil([&] { return page->model()->rowCount() == 3; }));
    EXPECT_TRUE(page->addButton()->text().isEmpty()) << "with values: the round button";
    EXPECT_EQ(rulePage->rowOf(RuleEnum::portRange)->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("3"));

    // Editing a value into one already there is refused too; a new one replaces it in place.
    page->editValue(1);
    type(QStringLiteral("80"));
    ASSERT_TRUE(test::waitUntil([&] { return at.layer->top() == nullptr; }));
    // Index 1 holds 443. Changing it to 80 would repeat index 0, so the whole list must come out
    // unchanged, order included.
    EXPECT_EQ(page->model()->stringList(), (QStringList{"80", "443", "1:65000"}));
    page->editValue(1);
    type(QStringLiteral("8443"));
    ASSERT_TRUE(test::waitUntil([&] { return page->model()->stringList().at(1) == QStringLiteral("8443"); }));

    page->clearButton()->click();
    ASSERT_TRUE(answer(false));
    // Cancelling should change nothing, so there is no condition to wait for. Draining the events
    // gives a wrongly triggered clear the chance to show before the count is read.
    test::drainEvents();
    EXPECT_EQ(page->model()->rowCount(), 3);
    page->clearButton()->click();
    ASSERT_TRUE(answer(true));
    // The list is cleared once the confirmation has delivered its answer, which can come after the
    // dialog has left the layer, hence a second wait.
    ASSERT_TRUE(test::waitUntil([&] { return page->model()->rowCount() == 0; }));
    EXPECT_FALSE(page->clearButton()->isEnabled());
    EXPECT_FALSE(page->addButton()->text().isEmpty());
    EXPECT_TRUE(list()[0].port_range().empty()) << "the stored rule changes only when saved";
}

// The text holds a space, anchors and brackets, which shows that neither field applies a format
// check like the port list's.
TEST_F(RulePagesTest, KeywordsAndRegularExpressionsTakeAnyText) {
    auto* rule = openRule(std::nullopt);
    for (const RuleEnum field : {RuleEnum::domainKeyword, RuleEnum::domainRegex}) {
        // Both list pages edit the same unsaved rule, each through its own field. A count of 1 on
        // each page shows that the first field's value did not end up in the second.
        auto* page = openList(std::nullopt, field);
        page->addButton()->click();
        type(QStringLiteral("^(.*\\.)?exa mple$"));
        ASSERT_TRUE(test::waitUntil([&] { return page->model()->rowCount() == 1; }));
    }
    EXPECT_EQ(rule->rowOf(RuleEnum::domainKeyword)->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("1"));
    EXPECT_EQ(rule->rowOf(RuleEnum::domainRegex)->findChild<QLabel*>(QStringLiteral("rowCount"))->text(), QStringLiteral("1"));
}

TEST(GenericListDelegateTest, ALongValueWaitsThenMovesToItsEndAndBack) {
    const double overflow = 60;  // two seconds of travel at 30 px/s
    // One round takes 8000 ms: 2000 waiting, 2000 moving out, 2000 waiting at the end, 2000 moving
    // back. At 3000 ms the text has moved for one second, so 30 px; at 7000 it is one second into
    // the return, 60 - 30 = 30. 11000 is 8000 + 3000 and gives 30 again, which shows that the
    // cycle repeats.
    const struct {
        qint64 ms;
        double offset;
    } cases[] = {{0, 0}, {1999, 0}, {3000, 30}, {4000, 60}, {5999, 60}, {7000, 30}, {8000, 0}, {9000, 0}, {11000, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_NEAR(GenericListDelegate::marqueeOffset(c.ms, overflow), c.offset, 0.01);
    }
    // With no overflow there is no distance to travel, so the offset is zero whatever the time.
    EXPECT_EQ(GenericListDelegate::marqueeOffset(5000, 0), 0) << "a value that fits stands still";
}

}  // namespace
}  // namespace zarvo
