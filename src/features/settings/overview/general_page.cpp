/*
 * Fills the general settings page with rows for application preferences and core options. Rows
 * that map straight to a boolean preference are bound switch tiles; auto-start and debug mode go
 * through notifiers of their own, so their tiles get a change handler and an observer separately.
 * In those two, a tap goes to the notifier and the shown value comes back from it. Handlers and
 * the debug mode coroutine hold the container by reference, so it must outlive the page and any
 * notice still open.
 */
#include "features/settings/overview/general_page.h"

#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/common/widget/choice_preference_widget.h"
#include "features/common/widget/closing_pref_tile.h"
#include "features/common/widget/enable_analytics_pref_tile.h"
#include "features/common/widget/locale_pref_tile.h"
#include "features/common/widget/theme_mode_pref_tile.h"
#include "features/common/widget/value_preference_widget.h"
#include "features/settings/widget/bound_switch_tile.h"
#include "features/settings/widget/url_test_interval_tile.h"
#include "singbox/options/config_options.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

#include <algorithm>

namespace zarvo {

namespace {

using Options = singbox::ConfigOptions;

// Gathers the texts and icon of a switch row whose texts come from translation keys. A row with
// fixed wording has to fill the options itself, as the status icons row does.
SwitchTile::Options switchRow(const char* titleKey, const char* subtitleKey, const char* icon) {
    SwitchTile::Options options;
    options.titleKey = QString::fromLatin1(titleKey);
    options.subtitleKey = QString::fromLatin1(subtitleKey);
    options.icon = QString::fromLatin1(icon);
    return options;
}

// Shows the restart notice before debug mode is switched on; switching it off needs none.
QCoro::Task<> switchDebugMode(state::Container& container, bool on) {
    // The notifier is fetched before the wait, so the update after it needs no further lookup.
    const auto debugMode = container.notifier(debugModeNotifierProvider);
    if (on) {
        const auto dialogs = container.read(ui::dialogNotifierProvider);
        const auto texts = dialogs->texts();
        auto notice = dialogs->showOk(ui::textAt(*texts, u"pages.settings.general.debugMode"),
                                      ui::textAt(*texts, u"pages.settings.general.debugModeMsg"));
        // The notice only informs and its result is not looked at: debug mode goes on once it is
        // closed, however that happens. Without this wait the update would run while the notice is
        // still on screen.
        co_await notice;
    }
    debugMode->update(on);
}

QWidget* autoStartRow(state::Container& container) {
    // The handler only passes the wish on. What the row shows is decided by the observer below,
    // from the state the notifier reports.
    auto* tile = new SwitchTile(container, switchRow("pages.settings.general.autoStart", "", "motion_photos_auto"), [&container](bool on) {
        const auto autoStart = container.notifier(autoStartNotifierProvider);
        on ? autoStart->enable() : autoStart->disable();
    });
    // Until the system's switch is known the row shows off and takes no tap.
    state::observe(tile, container, autoStartNotifierProvider, [tile](const auto&, const state::AsyncValue<bool>& state) {
        // The pointer is null when the state holds no value, so it is tested before it is read.
        // Null gives a disabled row showing off, a pointer to false an enabled row showing off,
        // and a pointer to true an enabled row showing on.
        const bool* on = state.valueOrNull();
        tile->setEnabled(on != nullptr);
        tile->setValue(on && *on);
    });
    return tile;
}

QWidget* debugModeRow(state::Container& container) {
    // Switching on waits for a dialog, so the handler starts the coroutine detached and returns to
    // the event loop at once.
    auto* tile = new SwitchTile(container, switchRow("pages.settings.general.debugMode", "", "bug_report"),
                                [&container](bool on) { startDetached(switchDebugMode(container, on)); });
    // Debug mode is a plain bool here, not an AsyncValue, so this row has no unknown state and is
    // never disabled by its observer.
    state::observe(tile, container, debugModeNotifierProvider, [tile](const auto&, bool on) { tile->setValue(on); });
    return tile;
}

QWidget* logLevelRow(state::Container& container) {
    ChoicePreferenceWidget<LogLevel, QString>::Options options;
    options.titleKey = QStringLiteral("pages.settings.general.logLevel");
    options.icon = QStringLiteral("description");
    options.choices = QList<LogLevel>(logLevelChoices.begin(), logLevelChoices.end());
    // Levels are shown by their option names in capitals, the same in every language: a level
    // named "warn" would read "WARN". Only the label is changed; the preference still receives the
    // LogLevel value.
    options.presenter = [](const LogLevel& level, const Translations&) { return QString::fromLatin1(optionName(level)).toUpper(); };
    return new ChoicePreferenceWidget<LogLevel, QString>(container, Options::logLevel, std::move(options));
}

QWidget* connectionTestUrlRow(state::Container& container) {
    ValuePreferenceWidget<QString>::Options options;
    options.titleKey = QStringLiteral("pages.settings.general.connectionTestUrl");
    options.icon = QStringLiteral("link");
    return new ValuePreferenceWidget<QString>(container, Options::connectionTestUrl, std::move(options));
}

QWidget* clashApiPortRow(state::Container& container) {
    // The shared port options supply the title and the handling of port numbers; only the icon is
    // added. This port has no enable switch, so the row is built directly and not with
    // makePortTile, as the inbound ports are.
    auto options = portTileOptions(QStringLiteral("pages.settings.general.clashApiPort"));
    options.icon = QStringLiteral("api");
    return new ValuePreferenceWidget<int>(container, Options::clashApiPort, std::move(options));
}

}  // namespace

// ---- page ----------------------------------------------------------------------------------------

GeneralPage::GeneralPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("GeneralPage"), QStringLiteral("pages.settings.general.title"), std::move(back),
                       parent) {
    // Returns the row it names, so that creating, naming and adding fit in one expression. The
    // object name identifies the row in the widget tree and is not shown to the user.
    const auto named = [](QWidget* row, const char* name) {
        row->setObjectName(QString::fromLatin1(name));
        return row;
    };
    addRow(new LocalePrefTile(container));
    addRow(new ThemeModePrefTile(container));
    addRow(new EnableAnalyticsPrefTile(container));
    addRow(named(new BoundSwitchTile(container, Preferences::autoCheckIp, switchRow("pages.settings.general.autoIpCheck", "", "flag")),
                 "autoIpCheck"));
    addRow(new ClosingPrefTile(container));
    addRow(named(autoStartRow(container), "autoStart"));
    addRow(named(new BoundSwitchTile(container, Preferences::silentStart,
                                     switchRow("pages.settings.general.silentStart", "", "visibility_off")),
                 "silentStart"));
    // The row offers the limit; the stored preference disables it.
    addRow(named(new BoundSwitchTile(container, Preferences::disableMemoryLimit,
                                     switchRow("pages.settings.general.memoryLimit", "pages.settings.general.memoryLimitMsg", "memory"),
                                     nullptr, true),
                 "memoryLimit"));
    addRow(named(debugModeRow(container), "debugMode"));
    addRow(named(logLevelRow(container), "logLevel"));
    addRow(named(connectionTestUrlRow(container), "connectionTestUrl"));
    addRow(new UrlTestIntervalTile(container));
    addRow(named(clashApiPortRow(container), "clashApiPort"));
    // These texts go into title and subtitle, not into titleKey and subtitleKey, so they are
    // literal and do not follow the language. That is why switchRow, which fills the keys, is not
    // used here.
    SwitchTile::Options statusIcons;
    statusIcons.title = QStringLiteral("Значки вместо зарва");
    statusIcons.subtitle = QStringLiteral("Галочка, крест и знак вместо логотипа-зарва");
    statusIcons.icon = QStringLiteral("check_circle_outline");
    addRow(named(new BoundSwitchTile(container, Options::buttonShowStatusIcons, statusIcons), "statusIcons"));
    addRow(named(new BoundSwitchTile(container, Options::useXrayCoreWhenPossible,
                                     switchRow("pages.settings.general.useXrayCoreWhenPossible",
                                               "pages.settings.general.useXrayCoreWhenPossibleMsg", "extension")),
                 "useXrayCore"));
}

}  // namespace zarvo
