// Every operation of the dialog service against every way of closing its dialog: each button, a
// click on the barrier, Escape, and no overlay layer at all.

#include "support/overlay_kit.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/overlay_panel.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace zarvo::ui {
namespace {

// An operation as a task whose result is written as text: "done" for the operations without a
// value, "true"/"false", "none" or the value's name for the others.
using Operation = std::function<QCoro::Task<QString>(DialogNotifier&)>;

// The overloads of asText are chosen by the task's result type, so every operation can be wrapped
// by the same call. The task is taken by value, which keeps it in the coroutine's own frame while
// it is awaited.
QCoro::Task<QString> asText(QCoro::Task<> task) {
    co_await task;
    co_return QStringLiteral("done");
}
QCoro::Task<QString> asText(QCoro::Task<bool> task) {
    const bool value = co_await task;
    co_return value ? QStringLiteral("true") : QStringLiteral("false");
}
// An empty optional means the dialog closed without a choice and is written as "none".
QCoro::Task<QString> asText(QCoro::Task<std::optional<ActionsAtClosing>> task) {
    const std::optional<ActionsAtClosing> value = co_await task;
    co_return value ? EnumInfo<ActionsAtClosing>::name(*value) : QStringLiteral("none");
}

// Joins both parts of the choice into one text: exit with the box ticked becomes "exit+remember",
// without it just "exit".
QCoro::Task<QString> asText(QCoro::Task<std::optional<WindowClosingChoice>> task) {
    const std::optional<WindowClosingChoice> value = co_await task;
    if (!value) co_return QStringLiteral("none");
    co_return EnumInfo<ActionsAtClosing>::name(value->action) + (value->remember ? QStringLiteral("+remember") : QString());
}

// One row of the table below: which dialog to open, how to close it and the text its result must
// turn into.
struct Case {
    const char* operation;
    // A button's object name, or "barrier", "escape", "noLayer".
    const char* action;
    const char* result;
};

// Maps a table name to the call that opens the dialog. The lambdas capture nothing and only return
// the task made by asText, so the Operation itself need not outlive the call. An unknown name
// gives an empty function, and calling that throws std::bad_function_call.
Operation operationNamed(const QString& name) {
    if (name == u"alert") return [](DialogNotifier& d) { return asText(d.showCustomAlert(QStringLiteral("Title"), QStringLiteral("Message"))); };
    if (name == u"alertFromErr")
        return [](DialogNotifier& d) { return asText(d.showCustomAlertFromErr(ErrorPair{QStringLiteral("Type"), std::nullopt})); };
    if (name == u"confirmation")
        return [](DialogNotifier& d) { return asText(d.showConfirmation(QStringLiteral("Delete?"), QStringLiteral("Sure?"), QStringLiteral("Delete"))); };
    if (name == u"ok") return [](DialogNotifier& d) { return asText(d.showOk(QStringLiteral("Done"), QStringLiteral("It worked"))); };
    if (name == u"noActiveProfile") return [](DialogNotifier& d) { return asText(d.showNoActiveProfile()); };
    if (name == u"experimental") return [](DialogNotifier& d) { return asText(d.showExperimentalFeatureNotice()); };
    if (name == u"freeProfileConsent")
        return [](DialogNotifier& d) { return asText(d.showFreeProfileConsent(QStringLiteral("Terms"), QStringLiteral("Free profile"))); };
    if (name == u"qrCode") return [](DialogNotifier& d) { return asText(d.showQrCode(QStringLiteral("data"), QStringLiteral("name"))); };
    if (name == u"newVersion") return [](DialogNotifier& d) { return asText(d.showNewVersion(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), QUrl(QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v1.1.0")))); };
    if (name == u"windowClosing") return [](DialogNotifier& d) { return asText(d.showWindowClosing()); };
    if (name == u"actionAtClosing") return [](DialogNotifier& d) { return asText(d.showActionAtClosing(ActionsAtClosing::ask)); };
    return {};
}

// Holds no state: each case builds its own window, container and notifier in the test body.
class DialogOperationsTest : public ::testing::TestWithParam<Case> {};

TEST_P(DialogOperationsTest, ClosesWithItsResult) {
    const Case c = GetParam();
    test::OverlayWindow at;
    const QString action = QString::fromUtf8(c.action);
    if (action == u"noLayer") {
        // Both steps come before the notifier is used: the layer is destroyed, and the pointer
        // kept under the root key is cleared so that it does not lead to the deleted object.
        delete at.layer.data();
        at.container->read(rootNavKeyProvider)->layer = nullptr;
    }
    // The experimental notice opens only while experimental features are in use.
    DialogNotifier dialogs(*at.container, [] { return true; });
    auto out = at.run(operationNamed(QString::fromUtf8(c.operation))(dialogs));

    if (action == u"noLayer") {
        // Checked without waiting, unlike the other cases: with no layer the operation must finish
        // during run and not stay pending.
        EXPECT_TRUE(out->done) << "no value at once";
        EXPECT_EQ(out->value, QString::fromUtf8(c.result));
        return;
    }
    // Fatal, because the panel taken from the layer next is used without a further check.
    ASSERT_EQ(at.layer->panels().size(), 1u) << "the dialog is open";
    OverlayPanel* panel = at.layer->top();
    if (action == u"barrier") {
        // A point close to the layer's corner, which must lie outside the dialog for the click to
        // reach the barrier.
        QTest::mouseClick(at.layer, Qt::LeftButton, {}, QPoint(2, 2));
    } else if (action == u"escape") {
        QTest::keyClick(panel, Qt::Key_Escape);
    } else {
        // Any other action is an object name. Names such as "action.hide" contain a dot but no
        // plus sign and are used whole.
        QString buttonName = action;
        // "first+second": clicks the first (a check box), then the second.
        if (const auto at = action.indexOf(QLatin1Char('+')); at > 0) {
            auto* first = panel->findChild<QAbstractButton*>(action.left(at));
            ASSERT_NE(first, nullptr) << c.action;
            first->click();
            buttonName = action.mid(at + 1);
        }
        auto* button = panel->findChild<QAbstractButton*>(buttonName);
        // A wrong name in the table fails here, with the action in the message.
        ASSERT_NE(button, nullptr) << c.action;
        button->click();
    }
    // The click or key only starts the closing, so the test waits for the task before reading its
    // value.
    ASSERT_TRUE(test::waitUntil([&] { return out->done; })) << c.operation << " / " << c.action;
    EXPECT_EQ(out->value, QString::fromUtf8(c.result)) << c.operation << " / " << c.action;
    // Asks the layer and not the panel pointer, as the panel may be gone by now.
    EXPECT_TRUE(at.layer->panels().empty());
}

// Dismissing a dialog never counts as consent: barrier, escape and a missing layer give "false"
// for yes or no questions, "none" for choices and "done" where there is no value. For the
// experimental notice, opening the settings also answers "false". A new row needs a name known to
// operationNamed and a pair of operation and action not yet in the table, since the pair becomes
// the test's name.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogOperationsTest,
    ::testing::Values(
        Case{"alert", "ok", "done"}, Case{"alert", "barrier", "done"}, Case{"alert", "escape", "done"},
        Case{"alert", "noLayer", "done"},
        Case{"alertFromErr", "ok", "done"}, Case{"alertFromErr", "noLayer", "done"},
        Case{"confirmation", "positive", "true"}, Case{"confirmation", "cancel", "false"},
        Case{"confirmation", "barrier", "false"}, Case{"confirmation", "escape", "false"},
        Case{"confirmation", "noLayer", "false"},
        Case{"ok", "ok", "done"}, Case{"ok", "escape", "done"}, Case{"ok", "noLayer", "done"},
        Case{"noActiveProfile", "ok", "done"}, Case{"noActiveProfile", "barrier", "done"},
        Case{"noActiveProfile", "noLayer", "done"},
        Case{"experimental", "connect", "true"}, Case{"experimental", "cancel", "false"},
        Case{"experimental", "openSettings", "false"}, Case{"experimental", "barrier", "false"},
        Case{"experimental", "escape", "false"}, Case{"experimental", "noLayer", "false"},
        Case{"freeProfileConsent", "continue", "true"}, Case{"freeProfileConsent", "cancel", "false"},
        Case{"freeProfileConsent", "barrier", "false"}, Case{"freeProfileConsent", "escape", "false"},
        Case{"freeProfileConsent", "noLayer", "false"},
        Case{"qrCode", "barrier", "done"}, Case{"qrCode", "escape", "done"}, Case{"qrCode", "noLayer", "done"},
        Case{"newVersion", "later", "done"}, Case{"newVersion", "noLayer", "done"},
        Case{"windowClosing", "close", "exit"}, Case{"windowClosing", "hide", "hide"},
        Case{"windowClosing", "remember+close", "exit+remember"}, Case{"windowClosing", "remember+hide", "hide+remember"},
        Case{"windowClosing", "barrier", "none"}, Case{"windowClosing", "noLayer", "none"},
        Case{"actionAtClosing", "action.hide", "hide"}, Case{"actionAtClosing", "action.exit", "exit"},
        Case{"actionAtClosing", "barrier", "none"}, Case{"actionAtClosing", "escape", "none"},
        Case{"actionAtClosing", "noLayer", "none"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so dots and plus
        // signs are replaced: windowClosing with "remember+close" becomes
        // windowClosing_remember_close.
        QString name = QString::fromUtf8(info.param.operation) + QLatin1Char('_') + QString::fromUtf8(info.param.action);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        name.replace(QLatin1Char('+'), QLatin1Char('_'));
        return name.toStdString();
    });

}  // namespace
}  // namespace zarvo::ui
