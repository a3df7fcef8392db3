/*
 * The window's container is built with overrides() in place, so the folder, toast and dialog
 * providers give the fixture's own objects from the first read. SetUp() then turns animations off,
 * waits until folders and translations have values, and subscribes to the rule store, after which
 * tests can read rules synchronously. A test fills the store through rules(), mounts pages with
 * show() and works the dialogs through waitTop() and answer(). TearDown() goes the other way:
 * pages first, then the subscriptions, with events drained after each step.
 */
#pragma once

// A window with the overlay and notice layers over a container with the test's own folders, the
// real dialogs of the window, recorded toasts and scripted answers for the link confirmation; the
// rule store is observed for the whole test.

#include "core/dialog/recording_dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/localization/translations_provider.h"
#include "core/notification/recording_notices.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "support/dialog_fixture.h"
#include "support/overlay_kit.h"
#include "support/test_env.h"
#include "ui/overlay/dialog_frame.h"
#include "ui/overlay/confirmation_dialog.h"
#include "ui/theme/theme.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

class RoutingViewTest : public ::testing::Test {
protected:
    RoutingViewTest() : at(QSize(1000, 760), overrides()) {}

    void SetUp() override {
        ui::Animations::setEnabled(false);
        _keepFolders = at.container->listen(appDirectoriesProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(waitUntil([&] { return at.container->read(appDirectoriesProvider).hasValue(); }));
        ASSERT_TRUE(waitUntil([&] { return at.container->read(translationsProvider).hasValue(); }));
        _keepRules = at.container->listen(rulesNotifierProvider, [](const auto&, const auto&) {});
    }
    void TearDown() override {
        // The pages are children of the window, and deleting them here takes them off its child
        // list, so the window does not delete them again. A test must not delete a shown page
        // itself, because `pages` keeps the raw pointer.
        for (QWidget* page : pages) delete page;
        pages.clear();
        drainEvents();
        _keepRules = {};
        _keepFolders = {};
        drainEvents();
    }

    // Shows `page` filling the window, under the overlay.
    template <class P>
    P* show(P* page) {
        page->setParent(&at.window);
        page->setGeometry(at.window.rect());
        page->show();
        // A newly parented page lands on top of its siblings and would cover the dialogs. The
        // notices are raised last, so toasts stay above an open dialog as well.
        at.layer->raise();
        at.notices->raise();
        pages.push_back(page);
        drainEvents();
        return page;
    }

    state::Container& container() { return *at.container; }
    std::shared_ptr<RulesNotifier> rules() { return at.container->notifier(rulesNotifierProvider); }
    std::vector<config::Rule> list() { return at.container->read(rulesNotifierProvider).rules; }
    // The list as "order:name" pairs.
    QStringList names() {
        QStringList out;
        for (const auto& r : list()) out << QStringLiteral("%1:%2").arg(r.list_order()).arg(QString::fromStdString(r.name()));
        return out;
    }
    void addRules(int n) {
        // Names count from zero: addRules(2) on an empty store gives "0:r0" and "1:r1" in names().
        // A failed assertion leaves this helper, not the calling test.
        for (int i = 0; i < n; ++i) {
            config::Rule rule;
            rule.set_name(QStringLiteral("r%1").arg(i).toStdString());
            ASSERT_TRUE(rules()->addRule(rule).has_value());
        }
    }

    // The top panel of the overlay as a D, once it is there.
    template <class D>
    D* waitTop() {
        D* found = nullptr;
        waitUntil([&] { return (found = qobject_cast<D*>(at.layer->top())) != nullptr; }, std::chrono::seconds(3));
        return found;
    }
    // Answers the open confirmation.
    bool answer(bool yes) {
        auto* dialog = waitTop<ui::ConfirmationDialog>();
        if (!dialog) return false;
        dialog->findChild<QPushButton*>(yes ? QStringLiteral("positive") : QStringLiteral("cancel"))->click();
        // True means the layer is empty, so the confirmation has to be the only open panel.
        return waitUntil([&] { return at.layer->top() == nullptr; });
    }

    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    std::shared_ptr<RecordingDialogService> linkDialogs = std::make_shared<RecordingDialogService>();
    TempHome folders;
    // Declared after toasts, linkDialogs and folders because overrides() reads all three while
    // this member is being constructed, and members are initialised in declaration order.
    OverlayWindow at;
    std::vector<QWidget*> pages;

private:
    std::vector<state::Override> overrides() {
        return {platformFoldersProvider.overrideWithValue(PlatformFolders::under(folders.path())),
                toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)),
                dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(linkDialogs))};
    }

    state::Subscription _keepFolders;
    state::Subscription _keepRules;
};

}  // namespace zarvo::test
