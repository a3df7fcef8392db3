/*
 * Runs the rules notifier over a real rule file and real preferences in a temporary home, with
 * toasts, clipboard, file picker and dialogs replaced by objects that tests script and read. SetUp
 * gathers the overrides, makes the container, resolves the folders and texts, and then subscribes
 * to the rule list, which holds the notifier between calls. Tests can compare two views of the
 * same rules: list() from memory and onDisk() decoded from the file. reopen() gives the
 * subscription up and takes a new one, which reads the file afresh.
 */
#pragma once

// A container over the test's own folders and preferences, with recorded notices and dialogs, for
// the routing rules and the option notifier.

#include "core/dialog/recording_dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/exchange/recording_exchange.h"
#include "core/localization/translations_provider.h"
#include "core/notification/recording_notices.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/state/container.h"
#include "features/profile/subscription_server.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "tavrikcore/route_rule/route_rule_codec.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test {

class RouteRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        std::vector<state::Override> overrides{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("folders")))),
            toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)),
            clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard)),
            filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker)),
            dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(confirmations)),
        };
        // Added before the container is made, because the whole list is moved into it.
        for (auto& extra : extraOverrides()) overrides.push_back(std::move(extra));
        container = std::make_unique<state::Container>(std::move(overrides), &scheduler);
        const auto folders = awaitTask(state::future(*container, appDirectoriesProvider));
        ASSERT_TRUE(folders.has_value());
        // ruleFile() builds on this value, so the path is of use only once SetUp has come this
        // far.
        baseDir = folders->baseDir;
        // The texts are loaded up front because tests compare notices by their wording.
        ASSERT_TRUE(awaitTask(state::future(*container, translationsProvider)).has_value());
        // The callback does nothing; the subscription is there to keep the notifier and its state
        // from being dropped between two calls of a test.
        _keep = container->listen(rulesNotifierProvider, [](const auto&, const auto&) {});
    }
    void TearDown() override {
        // Released before the container it came from, so that it never outlives it.
        _keep = {};
        container.reset();
        drainEvents();
    }
    // A derived fixture adds its overrides here. SetUp makes the call, when the object is fully
    // built, so the derived version is the one that runs.
    virtual std::vector<state::Override> extraOverrides() { return {}; }

    QString ruleFile() const { return baseDir + QStringLiteral("/route_rule.proto"); }
    std::shared_ptr<RulesNotifier> rules() { return container->notifier(rulesNotifierProvider); }
    std::vector<config::Rule> list() { return container->read(rulesNotifierProvider).rules; }
    // A file that cannot be opened reads as an empty list, just as a zero-byte file does. One that
    // does not decode throws, so damage is not taken for emptiness.
    std::vector<config::Rule> onDisk() {
        QFile file(ruleFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        const auto decoded = route_rule_codec::fromBuffer(file.readAll());
        if (!decoded) throw std::runtime_error("the rule file does not decode");
        return {decoded->rules().begin(), decoded->rules().end()};
    }
    // The list as "order:name" pairs.
    static QStringList names(const std::vector<config::Rule>& rules) {
        QStringList out;
        // A rule with order 1 and name "a" gives "1:a"; one without a name gives "1:".
        for (const auto& r : rules) out << QStringLiteral("%1:%2").arg(r.list_order()).arg(QString::fromStdString(r.name()));
        return out;
    }
    // Without an order the field stays unset, which the message keeps apart from an order of 0.
    static config::Rule named(const QString& name, std::optional<quint32> order = std::nullopt) {
        config::Rule rule;
        rule.set_name(name.toStdString());
        if (order) rule.set_list_order(*order);
        return rule;
    }
    // Drops the store and makes it again (reads the file again).
    void reopen() {
        _keep = {};
        // Letting go of the last listener does not have to drop the store at once. Events and due
        // timers are run first, or the new subscription could meet the old store with its rules
        // still in memory.
        drainEvents();
        scheduler.runDue();
        _keep = container->listen(rulesNotifierProvider, [](const auto&, const auto&) {});
    }

    TempHome home;
    QString baseDir;
    std::shared_ptr<PreferencesStore> store;
    state::ManualScheduler scheduler;
    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<RecordingDialogService> confirmations = std::make_shared<RecordingDialogService>();
    std::unique_ptr<state::Container> container;
    LogCapture logs;

private:
    state::Subscription _keep;
};

}  // namespace zarvo::test
