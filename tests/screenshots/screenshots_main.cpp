// Renders every route of the app offscreen into PNG files: wide and mobile sizes, light and dark,
// in English and Persian (right to left) or in the languages named on the command line, and every
// route again after the theme and the language were switched while it was open. Run through
// scripts/screenshots.

#include "core/directories/app_directories.h"
#include "core/localization/app_locale.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/intro/notifier/auto_region_selection.h"
#include "features/app_update/widget/update_alert_dialog.h"
#include "features/app/widget/app_view.h"
#include "features/home/overview/home_page.h"
#include "features/log/data/log_repository.h"
#include "features/proxy/widget/proxy_info_dialog.h"
#include "ui/overlay/dialog_notifier.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/overview/profile_details_page.h"
#include "core/state/one_shot.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/add_profile_page_notifier.h"
#include "features/profile/notifier/free_profiles_notifier.h"
#include "features/profile/overview/profiles_page.h"
#include "features/profile/widget/profile_sheets.h"
#include "features/profile/widget/profiles_list_model.h"
#include "features/profile/widget/json_editor/json_editor.h"
#include "core/model/environment.h"

#include <algorithm>
#include "features/connection/notifier/connection_notifier.h"
#include "features/connection/notifier/profile_connection.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/widget/active_proxy_delay_indicator.h"
#include "features/proxy/widget/active_proxy_footer.h"
#include "features/proxy/widget/ip_text.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/chain/widget/chain_timeline_view.h"
#include "features/settings/overview/general_page.h"
#include "features/settings/widget/url_test_interval_tile.h"
#include "singbox/options/config_options.h"
#include "features/system_tray/widget/system_tray.h"
#include "ui/router/router.h"
#include "features/tolvane/crash/zarvo_crash.h"
#include "features/tolvane/notifier/tolvane_providers.h"
#include "features/tolvane/notifier/zarvo_crash_report.h"
#include "features/tolvane/update/zarvo_update.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/theme.h"
// The overlay's dialogs, sheets and notices.
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/widget/zarvo_vpn_guard_sheet.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "features/tolvane/widget/country_card.h"
#include "features/tolvane/widget/country_picker.h"
#include "features/tolvane/widget/edition_places.h"
#include "features/tolvane/widget/landmark_flag.h"
#include "features/tolvane/widget/selectable_tile.h"
#include "features/profile/widget/sort_profiles_dialog.h"
#include "features/route_rules/notifier/rules_notifier.h"
#include "features/route_rules/overview/routing_options_page.h"
#include "features/per_app_proxy/data/app_proxy_dao.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/overview/per_app_proxy_page.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"
#include "ui/notice_widgets.h"
#include "ui/overlay/in_app_notification_controller.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/overlay_panel.h"
#include "utils/detached_task.h"
#include "support/fake_installed_apps.h"
#include "support/fake_log_repository.h"
#include "support/fake_proxy_repository.h"
#include "support/fixed_connection.h"
#include "support/sample_profile_repository.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <QThreadPool>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <atomic>
#include <memory>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// Runs the event loop for `ms`, and on until every shown home page paints its world map as rendered
// for its size and theme (it is rendered on a worker), at most 5 s.
void settle(int ms = 40) {
    // One timer runs through both loops, so the limit on the maps counts from the call: settle(40)
    // gives up after 5040 ms and settle(120) after 5120 ms. With no home page on show the function
    // returns as soon as the first loop ends.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked again after each round of events, because pages can appear or be hidden while the loop
    // runs. A page that is not visible is passed over, so one kept behind another page does not
    // hold up the picture.
    auto mapsPending = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (HomePage* page : window->findChildren<HomePage*>())
                if (page->isVisible() && !page->mapReady()) return true;
        return false;
    };
    while (mapsPending() && t.elapsed() < ms + 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Example parameters for the routes that take some.
QString exampleLocation(const RouteDef& route) {
    return fillPath(route.path, {{QStringLiteral("id"), QStringLiteral("1")},
                                 {QStringLiteral("orderId"), QStringLiteral("1")},
                                 {QStringLiteral("ruleEnum"), QStringLiteral("domain")}});
}

// A core log as it streams: a few lines of every level, one of them long.
std::shared_ptr<LogRepository> sampleLogs() {
    // The start is a fixed moment rather than the current time, so the log pictures stay the same
    // from run to run. Each line comes 317 ms after the one before: the third line, index 2,
    // stands at 13:52:07.754.
    const QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(13, 52, 7, 120), Qt::UTC);
    const std::vector<std::pair<LogLevel, const char*>> lines{
        {LogLevel::info, "+0000 2026-12-16 inbound/mixed[mixed-in]: tcp server started at 127.0.0.1:12334"},
        {LogLevel::debug, "+0000 2026-12-16 dns: lookup domain example.com"},
        {LogLevel::info, "+0000 2026-12-16 outbound/vless[Frankfurt]: outbound connection to example.com:443"},
        {LogLevel::warn, "+0000 2026-12-16 dns: exchange failed for cdn.example.net: context deadline exceeded"},
        {LogLevel::trace, "+0000 2026-12-16 router: match[0] => direct"},
        {LogLevel::error, "+0000 2026-12-16 inbound/mixed[mixed-in]: process connection from 127.0.0.1:50412: "
                          "read: connection reset by peer while reading the first request of a long-lived session"},
        {LogLevel::info, "+0000 2026-12-16 outbound/shadowsocks[Paris]: outbound packet connection to 9.9.9.9:53"},
    };
    std::vector<LogEntity> entries;
    for (std::size_t i = 0; i < lines.size(); ++i)
        entries.push_back({lines[i].first, start.addMSecs(qint64(i) * 317), QString::fromLatin1(lines[i].second)});
    auto logs = std::make_shared<FakeLogRepository>();
    logs->replay = std::move(entries);
    return logs;
}

// The direction of the interface in a language, as the app view sets it.
Qt::LayoutDirection layoutDirectionOf(AppLocale locale) { return toQLocale(locale).textDirection(); }

// One combination to picture. The size decides the layout; sizeName goes into the file names and
// is also compared with "mobile" and "wide" to choose extra pictures, so renaming a size changes
// what is rendered.
struct Shot {
    AppLocale locale;
    AppThemeMode mode;
    QSize size;
    QString sizeName;
};

// The app view shown over a fresh store in the shot's language and theme; `prefix` starts the names
// of its pictures.
struct Scene {
    // Declared first so that it is destroyed last: the container and the app keep their files
    // below this folder until they are gone.
    QTemporaryDir home;
    std::unique_ptr<state::Container> container;
    std::unique_ptr<App> app;
    QString prefix;

    // Builds the whole app in a set order: the stored preferences, the overrides, the container,
    // the texts and then the app view. It gives false only when the preferences store does not
    // open; callers then stop and return the count they have. The caller's overrides go in ahead
    // of the scene's own.
    bool open(const QString& outDir, const Shot& shot, bool introCompleted, std::vector<state::Override> overrides = {}) {
        auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
        if (!store) return false;
        (void)(*store)->set(QStringLiteral("intro_completed"), introCompleted);
        (void)(*store)->set(LocalePreferences::kKey, appLocaleName(shot.locale));
        (void)(*store)->set(ThemePreferences::kKey, appThemeModeName(shot.mode));
        // The intro flag, the language and the theme are already in the store at this point, so
        // the app comes up with them and there is no switch to wait for.
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(*store));
        // As the start-up does: the About page shows the app information.
        if (std::none_of(overrides.begin(), overrides.end(), [](const state::Override& o) { return o.provider == &environmentProvider; }))
            overrides.push_back(environmentProvider.overrideWithValue(Environment::prod));
        overrides.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())));
        overrides.push_back(logRepositoryProvider.overrideWithValue(sampleLogs()));
        // No edition service: the pictures ask nothing outside the machine.
        overrides.push_back(tolvaneEndpointsProvider.overrideWithValue(TolvaneEndpoints{}));
        // As the start-up does: the features' sheets, the profiles' reconnector and the edition's
        // parts of the pages.
        overrides.push_back(appSheetsOverride());
        overrides.push_back(profileReconnectorOverride());
        for (const auto& o : editionOverrides()) overrides.push_back(o);
        // The overrides move into the container here, so one pushed later would have no effect.
        // The texts load while the event loop runs, hence the wait before the app is built.
        container = std::make_unique<state::Container>(std::move(overrides));
        while (!container->read(translationsProvider).hasValue()) settle(10);
        // The pictures keep the shot's language: the intro's first-run guess is taken as done.
        AutoRegionSelection::claim(*container);
        App::Options options;
        options.onResumed = [](state::Container&) {};
        app = std::make_unique<App>(*container, options);
        app->resize(shot.size);
        app->show();
        settle(80);
        // File names start with the folder, then language, theme and size joined by dashes, and
        // each picture adds its own name. That keeps shots in different languages, themes or sizes
        // from writing over each other.
        prefix = outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') + appThemeModeName(shot.mode) +
                 QLatin1Char('-') + shot.sizeName + QLatin1Char('-');
        return true;
    }
    // The app works on the container it was built with, so it has to go first; the temporary home
    // follows after both.
    ~Scene() {
        app.reset();
        container.reset();
    }
};

// All routes share one scene, so a page may carry over what earlier pages left in the container.
// The result is the number of files written, and 0 also stands for a scene that did not open.
int render(const QString& outDir, const Shot& shot, bool introCompleted) {
    Scene scene;
    if (!scene.open(outDir, shot, introCompleted)) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    const QString& prefix = scene.prefix;
    int written = 0;
    // Lets the page settle, then grabs the app view and counts the picture only if the file was
    // written. Other functions below use the same shape of lambda with their own names and waiting
    // times.
    auto save = [&](const QString& name) {
        settle();
        // No focus ring in the pictures.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
    };
    if (!introCompleted) {
        save(QStringLiteral("intro"));
        return written;
    }
    // The list of pages comes from the running app's own routing, so a route added there is
    // pictured without a change here. Its branch and its name, joined by a dot, make the file
    // name.
    const RoutingConfig config = container.read(goRouterNotiferProvider)->config();
    for (const BranchDef& branch : config.branches)
        for (const RouteDef& route : branch.routes) {
            app.router()->go(exampleLocation(route));
            save(branch.name + QLatin1Char('.') + route.name);
        }
    return written;
}

// The routing page with 30 rules (some with long lists), its action button open, the rule page
// and the list editor of a stored rule, and the predefined-rules sheet.
int renderRouting(const QString& outDir, const Shot& shot) {
    // Scene::open() adds neither of these two sets, so a function that shows notices or the
    // overlay's feature sheets passes them in itself.
    std::vector<state::Override> overrides = noticeWidgetOverrides();
    for (const auto& o : overlayFeatureOverrides()) overrides.push_back(o);
    Scene scene;
    if (!scene.open(outDir, shot, true, overrides)) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    // Rules are added before any page shows them. The empty listener keeps the provider in use for
    // that time and for the rest of the function, so the pages find the same rules.
    const auto keepRules = container.listen(rulesNotifierProvider, [](const auto&, const auto&) {});
    while (!container.read(appDirectoriesProvider).hasValue()) settle(10);
    const auto rules = container.notifier(rulesNotifierProvider);
    const char* names[] = {"Block ads", "Bypass LAN", "Streaming direct", "Work VPN", "Games", "Local network"};
    // The names repeat after six and carry a running number: i = 7 gives "Bypass LAN 8". The
    // remainders by 5, 4, 3 and 2 below run out of step, so neighbouring rules differ in what they
    // hold.
    for (int i = 0; i < 30; ++i) {
        config::Rule rule;
        rule.set_name(QStringLiteral("%1 %2").arg(QString::fromLatin1(names[i % 6])).arg(i + 1).toStdString());
        rule.set_outbound(config::Outbound(i % 4));
        if (i % 3 == 0) rule.set_network(config::tcp);
        // Gives 0, 3, 6, 9 or 12 domains. Rule 0 gets none, and the picture of an empty list
        // further down relies on that.
        for (int d = 0; d < (i % 5) * 3; ++d) rule.add_domain(QStringLiteral("host-%1.example.com").arg(d).toStdString());
        if (i % 2 == 1) {
            rule.add_domain_suffix(".ir");
            rule.add_port_range("443");
            rule.add_protocol(config::quic);
            rule.add_rule_set("https://example.com/rule-sets/geosite-category-ads-all.srs");
        }
        // These numbers, 1, 5, 9 and so on, are all odd, so such a rule also has the fields of the
        // block above. Rule 1 is therefore one of the fullest, and its page is the one pictured.
        if (i % 4 == 1) {
            rule.add_ip_cidr("10.0.0.0/8");
            rule.add_source_ip_cidr("192.168.1.0/24");
            rule.add_domain_keyword("tracker");
        }
        (void)rules->addRule(rule);
        // The store started empty, so the loop's number is also the rule's index. One switched-off
        // rule is enough to show how the list draws it.
        if (i == 7) (void)rules->updateEnabled(false, i);
    }
    int written = 0;
    auto save = [&](const QString& name) {
        settle(80);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(scene.prefix + QStringLiteral("routing-") + name + QStringLiteral(".png"))) ++written;
    };
    app.router()->go(QStringLiteral("/settings/routing-options"));
    save(QStringLiteral("rules"));
    // The button is opened for its own picture and closed again, so that it does not lie over the
    // next ones. If the page has none, that picture is left out.
    if (auto* fab = app.findChild<ExpandableFab*>()) {
        fab->toggle();
        save(QStringLiteral("fab"));
        fab->close();
    }
    // The call is not waited for, since the picture has to be taken while the sheet is up.
    // dismissTop() then clears the sheet away before the rule pages are shown.
    startDetached(container.read(bottomSheetsNotifierProvider)->showPredefinedRules());
    save(QStringLiteral("predefined"));
    container.read(ui::rootNavKeyProvider)->layer->dismissTop();
    settle();
    app.router()->go(QStringLiteral("/settings/routing-options/rule/1"));
    save(QStringLiteral("rule"));
    app.router()->go(QStringLiteral("/settings/routing-options/rule/1/generic-list/ruleSet"));
    save(QStringLiteral("list"));
    app.router()->go(QStringLiteral("/settings/routing-options/rule/0/generic-list/domain"));
    save(QStringLiteral("list-empty"));
    return written;
}

// 300 installed applications, a few of them system applications and some with a long name.
std::shared_ptr<InstalledAppsSource> pictureApps() {
    const char* names[] = {"Messenger", "Maps", "Camera", "Music Player", "Photo Editor with a rather long name for one row",
                           "Weather", "Notes", "Browser", "Mail", "Calendar"};
    auto apps = std::make_shared<FakeInstalledApps>();
    // The number goes into both the shown name and the package name, which makes each of them
    // unique. For i = 4 the package is "com.example.app5.photoeditorwitharatherlongnameforonerow",
    // in lower case and without spaces.
    for (int i = 0; i < 300; ++i) {
        AppPackageInfo app;
        app.name = QStringLiteral("%1 %2").arg(QString::fromLatin1(names[i % 10])).arg(i + 1);
        app.packageName = QStringLiteral("com.example.app%1.%2").arg(i + 1).arg(QString::fromLatin1(names[i % 10]).toLower().remove(QLatin1Char(' ')));
        app.isSystemApp = i % 7 == 0;
        apps->apps.push_back(std::move(app));
    }
    return apps;
}

// The per-app page with 300 applications (ticked, automatic, refused and plain ones), its search,
// its mode menu, and the automatic-selection sheet.
int renderPerApp(const QString& outDir, const Shot& shot) {
    std::vector<state::Override> overrides = noticeWidgetOverrides();
    for (const auto& o : overlayFeatureOverrides()) overrides.push_back(o);
    overrides.push_back(installedAppsSourceProvider.overrideWithValue(pictureApps()));
    Scene scene;
    if (!scene.open(outDir, shot, true, overrides)) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    while (!container.read(appDirectoriesProvider).hasValue()) settle(10);
    // The mode and the region are set before the page opens. The applications ticked below are
    // stored for the same include mode, so the page has something to show in it.
    container.notifier(Preferences::perAppProxyMode)->update(PerAppProxyMode::include);
    container.notifier(ConfigOptions::region)->update(Region::ir);
    container.notifier(Preferences::autoAppsSelectionRegion)->update(Region::ir);
    container.notifier(Preferences::autoAppsSelectionLastUpdate)->update(QDateTime::currentDateTime());
    const auto store = container.read(appProxyDataSourceProvider);
    // The automatic list and the user's ticks, by the names the source gives.
    const char* names[] = {"messenger", "maps", "camera", "musicplayer", "photoeditorwitharatherlongnameforonerow",
                           "weather", "notes", "browser", "mail", "calendar"};
    // Has to build the same string as pictureApps() does, with the names already in lower case and
    // without spaces. Package i = 3 is "com.example.app4.musicplayer" in both; a name that differs
    // would tick an application that is not in the list.
    const auto package = [&](int i) { return QStringLiteral("com.example.app%1.%2").arg(i + 1).arg(QString::fromLatin1(names[i % 10])); };
    QSet<QString> listed;
    for (int i = 3; i < 300; i += 9) listed.insert(package(i));
    // The loops below change entries on top of this list, so it has to be stored before they run;
    // waitFor() holds the function until it is.
    auto applying = store->applyAutoSelection(listed, AppProxyMode::include);
    (void)QCoro::waitFor(applying);
    for (int i = 1; i < 300; i += 13) (void)store->updatePkg(AppProxyMode::include, package(i));
    // 12, 39, 66 and so on are all in the automatic list, being 3 plus a multiple of 9. Two calls
    // in a row take each one step further than a single tick does, for the rows of the refused
    // kind.
    for (int i = 12; i < 300; i += 27) {
        (void)store->updatePkg(AppProxyMode::include, package(i));
        (void)store->updatePkg(AppProxyMode::include, package(i));
    }
    int written = 0;
    auto save = [&](const QString& name) {
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(scene.prefix + QStringLiteral("perApp-") + name + QStringLiteral(".png"))) ++written;
    };
    app.router()->go(QStringLiteral("/settings/routing-options/per-app-proxy"));
    save(QStringLiteral("list"));
    if (auto* page = app.findChild<PerAppProxyPage*>()) {
        // Each step looks for its widget first, so a missing button or field leaves the page as it
        // is and the picture is still taken. The search is closed again before the sheet opens
        // over the page.
        if (auto* search = page->findChild<QToolButton*>(QStringLiteral("search"))) search->click();
        if (auto* field = page->findChild<QLineEdit*>(QStringLiteral("searchField"))) field->setText(QStringLiteral("map"));
        save(QStringLiteral("search"));
        if (auto* close = page->findChild<QToolButton*>(QStringLiteral("closeSearch"))) close->click();
    }
    startDetached(container.read(bottomSheetsNotifierProvider)->showAutoAppsSelection(AppProxyMode::include));
    save(QStringLiteral("sheet"));
    return written;
}

// The dialogs, sheets and notices of the overlay layer, each over the home page: wide, light and
// dark.
int renderOverlays(const QString& outDir, const Shot& shot) {
    std::vector<state::Override> overrides = noticeWidgetOverrides();
    for (const auto& o : overlayFeatureOverrides()) overrides.push_back(o);
    // The foreign-VPN sheet's look: 0 another VPN, 1 none, 2 a look that is still running.
    auto vpnScene = std::make_shared<std::atomic<int>>(0);
    // The lambda owns a share of the number because a look runs on a pool thread and can still be
    // under way while the function moves on; for the same reason the number is atomic. Value 2
    // sleeps 600 ms, far beyond the 40 ms settle, so the picture catches the sheet still looking.
    overrides.push_back(interfaceSourceProvider.overrideWithValue([vpnScene] {
        const int scene = vpnScene->load();
        if (scene == 2) QThread::msleep(600);
        QList<NetworkInterfaceEntry> entries{{QStringLiteral("en0"), {QHostAddress(QStringLiteral("192.168.1.20"))}}};
        // Value 1 lists en0 alone; 0 and 2 add wg0, so the slow look ends with another VPN found.
        if (scene != 1) entries.append({QStringLiteral("wg0"), {QHostAddress(QStringLiteral("10.66.0.1"))}});
        return entries;
    }));
    Scene scene;
    if (!scene.open(outDir, shot, true, std::move(overrides))) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    const QString& prefix = scene.prefix;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    // The notice as it shows while experimental features are in use.
    auto experimental = std::make_shared<ui::DialogNotifier>(container, [] { return true; });
    const auto sheets = container.read(bottomSheetsNotifierProvider);
    int written = 0;
    // A QCoro task starts running when it is created, so the dialog is already opening when save()
    // gets it. Once the picture is taken all panels are dismissed, because the next one must stand
    // alone over the home page.
    auto save = [&](const QString& name, QCoro::Task<> open) {
        startDetached(std::move(open));
        settle();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
        while (ui::OverlayPanel* top = app.overlayLayer()->top()) top->dismiss();
        // Dismissing a panel ends the wait inside its task; this short round lets those tasks
        // finish before the next dialog opens.
        settle(10);
    };
    // save() takes a task without a result. These adapters wait for a typed task and drop the
    // answer, which is of no use to a picture. They capture nothing and take the task by value, so
    // it lives in the coroutine itself for as long as the dialog is open.
    auto done = [](QCoro::Task<bool> task) -> QCoro::Task<> { co_await task; };
    auto closing = [](QCoro::Task<std::optional<ActionsAtClosing>> task) -> QCoro::Task<> { co_await task; };
    auto untyped = [](QCoro::Task<std::optional<bool>> task) -> QCoro::Task<> { co_await task; };
    auto closingChoice = [](QCoro::Task<std::optional<ui::WindowClosingChoice>> task) -> QCoro::Task<> { co_await task; };
    save(QStringLiteral("dialog.alert"),
         dialogs->showCustomAlertFromErr(ErrorPair{QStringLiteral("Failed to add profile"),
                                                   QStringLiteral("Bad response: the server answered 403 Forbidden")}));
    save(QStringLiteral("dialog.confirmation"),
         done(dialogs->showConfirmation(QStringLiteral("Delete profile"),
                                        QStringLiteral("Are you sure you want to permanently delete this profile?"),
                                        QStringLiteral("Delete"))));
    save(QStringLiteral("dialog.ok"), dialogs->showOk(QStringLiteral("Import"), QStringLiteral("The options were imported.")));
    save(QStringLiteral("dialog.noActiveProfile"), dialogs->showNoActiveProfile());
    save(QStringLiteral("dialog.experimentalNotice"), done(experimental->showExperimentalFeatureNotice()));
    save(QStringLiteral("dialog.freeProfileConsent"),
         done(dialogs->showFreeProfileConsent(
             QStringLiteral("## Before you go on\n\nThis free profile is run by a **third party**. Read its "
                            "[terms](https://example.com/terms) and [privacy policy](https://example.com/privacy).\n\n"
                            "- traffic may be logged\n- speed is limited"),
             QStringLiteral("Free profile"))));
    save(QStringLiteral("dialog.qrCode"),
         dialogs->showQrCode(QStringLiteral("tavrik://import/https://example.com/sub#Work"), QStringLiteral("Work profile")));
    save(QStringLiteral("dialog.sortProfiles"), untyped(dialogs->show<bool>(new SortProfilesDialog(container, *dialogs->texts()))));
    save(QStringLiteral("dialog.newVersion"), dialogs->showNewVersion(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), QUrl(QStringLiteral("https://github.com/zarvo-app/zarvo/releases/tag/v1.1.0"))));
    auto answered = [](QCoro::Task<std::optional<UpdateAlert::Answer>> task) -> QCoro::Task<> { co_await task; };
    AppcastItem offered;
    offered.version = QStringLiteral("1.1.0");
    save(QStringLiteral("dialog.updateAlert"), answered(UpdateAlertDialog::show(dialogs, QStringLiteral("1.0.0"), offered)));
    save(QStringLiteral("dialog.windowClosing"), closingChoice(dialogs->showWindowClosing()));
    save(QStringLiteral("dialog.actionAtClosing"), closing(dialogs->showActionAtClosing(ActionsAtClosing::ask)));
    save(QStringLiteral("sheet.addProfile"), sheets->showAddProfile(QStringLiteral("https://example.com/sub")));
    // On and fresh: the sheet fetches nothing.
    container.notifier(Preferences::autoAppsSelectionRegion)->update(Region::ir);
    container.notifier(Preferences::autoAppsSelectionLastUpdate)->update(QDateTime::currentDateTime());
    save(QStringLiteral("sheet.autoAppsSelection"), sheets->showAutoAppsSelection(AppProxyMode::include));
    // The block passed in stays the same for all three pictures of the sheet; what differs is the
    // answer of the interface source, which is steered through vpnScene.
    ZarvoForeignVpnInfo foreign;
    foreign.interfaces = {QStringLiteral("wg0 (10.66.0.1)")};
    foreign.active = true;
    save(QStringLiteral("sheet.foreignVpn"), showForeignVpnSheet(container, foreign, ZarvoGuardReason::preflight));
    // Set before the sheet is made, since the argument of save() runs at once and the sheet's look
    // may start with it.
    vpnScene->store(1);
    save(QStringLiteral("sheet.foreignVpnCleared"), showForeignVpnSheet(container, foreign, ZarvoGuardReason::preflight));
    vpnScene->store(2);
    save(QStringLiteral("sheet.foreignVpnChecking"), showForeignVpnSheet(container, foreign, ZarvoGuardReason::preflight));
    // The last look may still be sleeping on its pool thread. Waiting for it, and then for its
    // answer to be delivered, keeps it from landing in the next picture or in a scene that is
    // being taken down.
    QThreadPool::globalInstance()->waitForDone();
    settle(10);
    // The notice is shown by a plain call and gives no task to hand over, so it comes first and
    // save() is then given a task that does nothing.
    container.read(ui::inAppNotificationControllerProvider)->showSuccess(QStringLiteral("Profile updated successfully"));
    auto nothing = []() -> QCoro::Task<> { co_return; };
    save(QStringLiteral("toast.success"), nothing());
    return written;
}

// The setting dialogs, the consent dialogs and the proxy information dialog, each over the home
// page: wide and mobile, light and dark.
int renderSettingDialogs(const QString& outDir, const Shot& shot) {
    Scene scene;
    if (!scene.open(outDir, shot, true)) return 0;
    App& app = *scene.app;
    const auto dialogs = scene.container->read(ui::dialogNotifierProvider);
    int written = 0;
    // The task is taken as it comes, whatever its result type, so the adapters of renderOverlays()
    // are not needed here. Otherwise the steps are the same: open, picture, dismiss, settle.
    auto shoot = [&](const QString& name, auto task) {
        startDetached(std::move(task));
        settle();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(scene.prefix + QStringLiteral("dialog.") + name + QStringLiteral(".png"))) ++written;
        while (ui::OverlayPanel* top = app.overlayLayer()->top()) top->dismiss();
        settle(10);
    };
    ui::SettingInputArgs<QString> dns;
    dns.possibleValues = QStringList{QStringLiteral("udp://1.1.1.1"), QStringLiteral("udp://8.8.8.8"),
                                     QStringLiteral("https://dns.example.net/dns-query")};
    shoot(QStringLiteral("settingInput"), dialogs->showSettingInput<QString>(QStringLiteral("Remote DNS"),
                                                                              QStringLiteral("udp://"), [] {}, dns));
    ui::SettingInputArgs<int> port;
    port.digitsOnly = true;
    port.mapTo = [](const QString& t) { return t.toInt(); };
    shoot(QStringLiteral("settingInputPort"), dialogs->showSettingInput<int>(QStringLiteral("Mixed port"), 12334, [] {}, port));
    shoot(QStringLiteral("settingText"), dialogs->showSettingText(QStringLiteral("Domain"), nullptr, QStringLiteral("example.com")));
    shoot(QStringLiteral("settingPicker"),
          dialogs->showSettingPicker<QString>(QStringLiteral("Region"),
                                              {QStringLiteral("Iran (ir)"), QStringLiteral("China (cn)"),
                                               QStringLiteral("Russia (ru)"), QStringLiteral("Other")},
                                              QStringLiteral("China (cn)"), [](const QString& v) { return v; }, [] {}, true));
    QStringList profiles;
    // The chosen one of the forty entries, profiles[24] or "Subscription profile 25", lies past
    // the middle. The picture shows how the dialog opens on a value far down a long list.
    for (int i = 1; i <= 40; ++i) profiles.append(QStringLiteral("Subscription profile %1").arg(i));
    shoot(QStringLiteral("settingPickerLong"),
          dialogs->showSettingPicker<QString>(QStringLiteral("Main profile"), profiles, profiles[24],
                                              [](const QString& v) { return v; }, [] {}));
    // Titles are given for two of the four values, so the picture holds both kinds of row: those
    // with a title and those with just the value.
    shoot(QStringLiteral("settingRadio"),
          dialogs->showSettingRadio<QString>(QStringLiteral("IPv6 mode"),
                                             {QStringLiteral("ipv4_only"), QStringLiteral("prefer_ipv4"),
                                              QStringLiteral("prefer_ipv6"), QStringLiteral("ipv6_only")},
                                             QStringLiteral("prefer_ipv4"), QStringLiteral("ipv4_only"),
                                             {{QStringLiteral("ipv4_only"), QStringLiteral("IPv4 only")},
                                              {QStringLiteral("prefer_ipv4"), QStringLiteral("Prefer IPv4")}}));
    // The cast drops the fraction, so a slider at 10.7 reads "10 minutes".
    shoot(QStringLiteral("settingSlider"),
          dialogs->showSettingSlider(QStringLiteral("URL test interval"), 10, [] {},
                                     [](double v) { return QStringLiteral("%1 minutes").arg(static_cast<int>(v)); }));
    shoot(QStringLiteral("settingCheckbox"),
          dialogs->showSettingCheckbox(QStringLiteral("Protocol"), {QStringLiteral("tls"), QStringLiteral("quic")}, {}));
    shoot(QStringLiteral("warpLicense"), dialogs->showWarpLicense());
    shoot(QStringLiteral("psiphonLicense"), dialogs->showPsiphonLicense());
    // The tag and the display tag differ, which lets the picture show which of them the dialog
    // uses.
    tcore::OutboundInfo info;
    info.set_tag("de-frankfurt-1 § vless-reality");
    info.set_tagdisplay("de-frankfurt-1");
    info.set_type("vless");
    info.mutable_urltesttime()->set_seconds(1'765'000'000);
    info.set_urltestdelay(143);
    auto* ip = info.mutable_ipinfo();
    ip->set_ip("203.0.113.7");
    ip->set_country_code("DE");
    ip->set_region("Hesse");
    ip->set_city("Frankfurt am Main");
    ip->set_asn(64500);
    ip->set_org("Example Hosting GmbH");
    ip->set_latitude(50.1109);
    ip->set_longitude(8.6821);
    info.set_upload(1536);
    info.set_download(52'428'800);
    info.set_isselected(true);
    info.set_issecure(true);
    info.set_port(443);
    info.set_host("de1.example.net");
    shoot(QStringLiteral("proxyInfo"), showProxyInfo(*dialogs, info));
    return written;
}

// A plain window in the shot's look. As in the app, the application's palette is the shot's too:
// widgets under a style sheet start from it, not from their parent's.
void styleWindow(QWidget& window, const Shot& shot) {
    const ui::ColorScheme scheme = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), shot.mode == AppThemeMode::dark);
    window.setObjectName(QStringLiteral("app"));
    window.setAttribute(Qt::WA_StyledBackground);
    window.setPalette(ui::palette(scheme));
    // This palette belongs to the whole process and stays after the window is gone, so each
    // picture function that builds its own window has to set it again for its shot.
    QApplication::setPalette(ui::palette(scheme));
    window.setStyleSheet(ui::styleSheet(scheme, fontFamily(shot.locale)));
    window.resize(shot.size);
}

// A container over the pictures' repository in a temporary home, its texts in the shot's language
// loaded, and the shot's look for a window.
struct PictureStack {
    // Leaves the container null when the store does not open, which callers have to check before
    // they use it. The language is written before the container is built, and the loop at the end
    // waits until the texts have loaded, so a page made on this stack has its strings at once.
    explicit PictureStack(const Shot& shot, std::vector<state::Override> extra = {}) : shot(shot) {
        auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
        if (!store) return;
        (void)(*store)->set(LocalePreferences::kKey, appLocaleName(shot.locale));
        extra.push_back(sharedPreferencesProvider.overrideWithValue(*store));
        extra.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())));
        extra.push_back(profileRepositoryProvider.overrideWithValue(std::make_shared<SampleProfileRepository>()));
        container = std::make_unique<state::Container>(std::move(extra));
        while (!container->read(translationsProvider).hasValue()) settle(10);
    }
    // Waits for the profiles and turns the layout to the shot's language; false without a container.
    bool readyForProfiles() const {
        if (!container) return false;
        while (!container->read(profileRepositoryProvider).hasValue()) settle(10);
        // The direction is set for the whole application, so a caller has to put it back to left
        // to right before it returns; a later picture could otherwise start mirrored.
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        return true;
    }
    void style(QWidget& window) const { styleWindow(window, shot); }

    // Shows `page` filling `window`; gives the start of the pictures' file names.
    QString show(QWidget& window, QWidget* page, const QString& outDir, const QString& what) const {
        // The window has no layout, so the page gets its size by hand. It was made with the window
        // as parent and shows together with it.
        page->resize(shot.size);
        window.show();
        settle(120);
        return outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') + appThemeModeName(shot.mode) +
               QLatin1Char('-') + shot.sizeName + QLatin1Char('-') + what + QLatin1Char('-');
    }

    Shot shot;
    QTemporaryDir home;
    std::unique_ptr<state::Container> container;
};

// The profile details page of a remote profile, its JSON editor with a row's options menu open,
// the text mode with text that does not decode, and a search in the tree.
int renderProfileDetails(const QString& outDir, const Shot& shot) {
    PictureStack stack(shot);
    if (!stack.container) return 0;
    state::Container& container = *stack.container;
    QWidget window;
    stack.style(window);
    auto* page = new ProfileDetailsPage(container, QStringLiteral("1"), [] {}, &window);
    const QString prefix = stack.show(window, page, outDir, QStringLiteral("profileDetails"));
    int written = 0;
    json_editor::JsonEditor* editor = page->jsonEditor();
    // Declared ahead of save(), which captures it by reference, and filled in after the first
    // picture. It is read only when a menu is passed.
    QModelIndex outbound;
    auto save = [&](const QString& name, QMenu* menu = nullptr) {
        settle();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QPixmap picture = window.grab();
        if (menu) {
            // The offscreen screen is smaller than the window: draw the menu where it opens, below
            // the row's options button.
            const QRect cell = editor->tree()->visualRect(outbound.siblingAtColumn(json_editor::JsonTreeModel::optionsColumn));
            // visualRect() speaks in the coordinates of the tree's viewport, so the point is
            // mapped to the window, on whose picture the menu is drawn.
            const QPoint at = editor->tree()->viewport()->mapTo(&window, cell.bottomLeft());
            QPainter painter(&picture);
            painter.drawPixmap(at, menu->grab());
        }
        if (picture.save(prefix + name + QStringLiteral(".png"))) ++written;
    };
    save(QStringLiteral("remote"));
    // A page without an editor gives this one picture; everything after it works on the editor.
    if (!editor) return written;
    // The editor filling the view, as after scrolling down to it.
    if (auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("details")))
        scroll->ensureWidgetVisible(editor, 0, 0);
    // The path leads to the first outbound of the profile's configuration, whose options menu is
    // opened by code. The menu is looked up by name after a settle, when it has had time to open.
    outbound = editor->model()->indexAt({QStringLiteral("config"), QStringLiteral("outbounds"), QStringLiteral("0")}, 0);
    editor->openOptionsMenu(outbound);
    settle();
    auto* menu = editor->findChild<QMenu*>(QStringLiteral("jsonOptions"));
    save(QStringLiteral("menu"), menu);
    if (menu) menu->close();
    settle();
    editor->findChild<QLineEdit*>(QStringLiteral("jsonSearch"))->setText(QStringLiteral("tag"));
    editor->runSearch();
    save(QStringLiteral("search"));
    editor->setMode(json_editor::JsonEditor::Mode::text);
    QString text = editor->textEdit()->toPlainText();
    // Taking away the comma after "Tokyo" breaks the JSON. This needs the sample profile to have
    // that string followed by a comma; without a match the text would stay as it was and the
    // picture would show no error.
    text.replace(QStringLiteral("\"Tokyo\","), QStringLiteral("\"Tokyo\""));
    editor->textEdit()->setPlainText(text);
    editor->flushPendingChange();
    save(QStringLiteral("text-error"));
    return written;
}

// The outbound in use for the pictures of the active-outbound card: measured, with an exit address.
std::shared_ptr<ProxyRepository> sampleActiveProxy() {
    // The group holds one outbound, with a display name that differs from its tag. It is given as
    // the active group, while the stream of the full group is turned off, because the card needs
    // nothing but the outbound in use.
    tcore::OutboundGroup group;
    group.set_tag("select");
    auto* item = group.add_items();
    item->set_tag("Frankfurt");
    item->set_tagdisplay("Frankfurt 2 · Premium");
    item->set_type("vless");
    item->set_urltestdelay(128);
    item->mutable_ipinfo()->set_ip("203.0.113.42");
    item->mutable_ipinfo()->set_country_code("de");
    item->mutable_ipinfo()->set_org("Hetzner Online GmbH");
    auto proxies = std::make_shared<FakeProxyRepository>();
    proxies->noGroupStream = true;
    proxies->activeGroups = std::vector<tcore::OutboundGroup>{group};
    return proxies;
}

// The profile list with tiles of every kind, and a tile's actions menu.
int renderProfilesList(const QString& outDir, const Shot& shot) {
    PictureStack stack(shot);
    if (!stack.readyForProfiles()) return 0;
    state::Container& container = *stack.container;
    QWidget window;
    stack.style(window);
    auto* page = new ProfilesPage(container, {}, &window);
    const QString prefix = stack.show(window, page, outDir, QStringLiteral("profiles"));
    int written = 0;
    // Sets the mark by hand, so the list shows a tile under update without any update running.
    page->model()->setUpdating(QStringLiteral("4"), true);
    if (window.grab().save(prefix + QStringLiteral("list.png"))) ++written;
    // A menu is a window of its own and does not appear in window.grab(), so it is grabbed by
    // itself and painted below the tile of the same row, 1, that it was opened for.
    QMenu* menu = page->openMenu(1);
    menu->adjustSize();
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    const QRect tile = page->list()->visualRect(page->model()->index(1));
    painter.drawPixmap(page->list()->viewport()->mapTo(&window, tile.bottomLeft()), menu->grab());
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    if (picture.save(prefix + QStringLiteral("menu.png"))) ++written;
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return written;
}

// A published free list of three entries, one needing two features.
std::vector<FreeProfile> sampleFreeProfiles() {
    // Builds an entry in the shape of the published list. The same tags serve both languages, and
    // needed_features is left out altogether when there are none, so the parser also meets an
    // entry without the key.
    const auto entry = [](const char* en, const char* fa, std::vector<std::string> tags, std::optional<std::vector<std::string>> features) {
        nlohmann::json out{{"region", nlohmann::json::array()},
                           {"title", {{"en", en}, {"fa", fa}}},
                           {"sublink", "https://free.example.net/sub"},
                           {"tags", {{"en", tags}, {"fa", tags}}},
                           {"consent", {{"en", "Free to use"}, {"fa", "Free to use"}}}};
        if (features) out["needed_features"] = *features;
        return out;
    };
    const nlohmann::json document{
        {"profiles",
         {entry("Community Free", "رایگان همگانی", {"Fast", "Shared", "Europe"}, std::vector<std::string>{"warp_over_proxies", "fragment"}),
          entry("Student Net", "شبکه دانشجویی", {"Slow", "Asia", "No logs", "Daily limit 1 GB"}, std::nullopt),
          entry("Volunteer Relay", "رله داوطلبانه", {"Experimental"}, std::vector<std::string>{"psiphon_over_proxies"})}}};
    // The sample goes through the app's own parser, so a change of the list's format shows up
    // here: a document that no longer parses gives an empty list.
    auto parsed = parseFreeProfiles(document);
    return parsed ? *parsed : std::vector<FreeProfile>{};
}

// The add-profile sheet (options, with the free list, the manual form, the loading view) and, on
// the mobile size, the profile list's sheet, each at the bottom of a page.
int renderProfileSheets(const QString& outDir, const Shot& shot) {
    // Both providers get the same list, so the sheet shows all three entries whatever region is
    // set, and nothing is fetched.
    const auto free = sampleFreeProfiles();
    PictureStack stack(shot, {freeProfilesNotifierProvider.overrideWithValue(free),
                              freeProfilesFilteredByRegionProvider.overrideWithValue(free)});
    if (!stack.readyForProfiles()) return 0;
    state::Container& container = *stack.container;
    QWidget window;
    stack.style(window);
    // The overlay's dimmed barrier under the sheets.
    auto* barrier = new QWidget(&window);
    barrier->setAttribute(Qt::WA_StyledBackground);
    barrier->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 82);"));
    barrier->setGeometry(QRect(QPoint(0, 0), shot.size));
    window.show();
    const QString prefix = outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') +
                           appThemeModeName(shot.mode) + QLatin1Char('-') + shot.sizeName + QStringLiteral("-sheet-");
    int written = 0;
    // Does the overlay's work of placing a sheet. The width is the window's or the sheet's
    // maximum, whichever is less, and the height is the wanted one cut to the sheet's limit and
    // the window. In a window 800 high a sheet of 500 starts at 300 and ends at the bottom edge.
    const auto shoot = [&](ui::BottomSheet* sheet, const QString& name) {
        // The content may have changed through a notifier just before, so events run first and the
        // wanted height is measured on the new content. The second settle below lets the new
        // geometry be painted.
        settle(80);
        const int w = std::min(ui::BottomSheet::kMaxWidth, window.width());
        const int wanted = sheet->hasHeightForWidth() ? sheet->heightForWidth(w) : sheet->sizeHint().height();
        const int h = std::min({wanted, sheet->maximumHeightIn(window.height()), window.height()});
        sheet->setGeometry((window.width() - w) / 2, window.height() - h, w, h);
        sheet->show();
        sheet->raise();
        settle(80);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (window.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
    };
    // One sheet serves all the add-profile pictures, and the notifiers of the container move it
    // from view to view. Each step therefore starts from the state the last one left.
    auto* add = new AddProfileModal(container, std::nullopt, &window);
    shoot(add, QStringLiteral("addProfile"));
    container.notifier(freeSwitchNotifierProvider)->onChange(true);
    shoot(add, QStringLiteral("addProfileFree"));
    container.notifier(freeSwitchNotifierProvider)->onChange(false);
    container.notifier(addProfilePageNotifierProvider)->goManual();
    shoot(add, QStringLiteral("addProfileManual"));
    if (add->manualPage())
        if (auto* submit = add->manualPage()->findChild<QPushButton*>(QStringLiteral("add"))) {
            // The fields are still empty, so the click brings up the form's error texts instead of
            // adding a profile.
            submit->click();
            shoot(add, QStringLiteral("addProfileManualErrors"));
        }
    // Leaves the manual form before the add is started. The add is not waited for, and the picture
    // is taken while it runs.
    container.notifier(addProfilePageNotifierProvider)->goOptions();
    startDetached(container.notifier(addProfileNotifierProvider)->addClipboard(QStringLiteral("https://sub.example.net/link/new")));
    shoot(add, QStringLiteral("addProfileLoading"));
    delete add;
    if (shot.sizeName == u"mobile") {
        auto* list = new ProfilesModal(container, {}, &window);
        shoot(list, QStringLiteral("profiles"));
        delete list;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return written;
}

// The active profile of the pictures' repository, as the database would give it.
state::Override pictureActiveProfile() {
    // The active profile is a stream, so the override builds a StreamElement with its own source
    // instead of giving a value. The repository is a temporary that ends with the statement, so
    // the row has to arrive during the call.
    return state::Override{&activeProfileProvider, [](state::Container& c) -> std::shared_ptr<state::ElementBase> {
                               return std::make_shared<state::StreamElement<std::optional<ProfileEntity>>>(
                                   c, activeProfileProvider, [](state::Ref&, state::StreamSink<std::optional<ProfileEntity>> sink) {
                                       SampleProfileRepository().watchActiveProfile([sink](const auto& row) {
                                           if (row) sink.add(*row);
                                       });
                                   });
                           }};
}

// The home page with the active profile, disconnected, connecting and connected.
int renderHome(const QString& outDir, const Shot& shot) {
    int written = 0;
    const std::pair<ConnectionStatus, QString> states[] = {{ConnectionStatus::disconnected(), QStringLiteral("disconnected")},
                                                           {ConnectionStatus::connecting(), QStringLiteral("connecting")},
                                                           {ConnectionStatus::connected(), QStringLiteral("connected")}};
    for (const auto& [status, name] : states) {
        // The service flag follows the status, so the page is not told of a connection without a
        // running service or the other way round.
        const bool connected = status.is<ConnectionStatus::Connected>();
        // Makes a notifier fixed at this status when the container asks for one. It copies the
        // status into itself, because the lambda is kept in an override beyond this line.
        const auto factory = [status] { return std::static_pointer_cast<ConnectionNotifier>(std::make_shared<FixedConnection>(status)); };
        std::vector<state::Override> overrides{
            profileRepositoryProvider.overrideWithValue(std::make_shared<SampleProfileRepository>()),
            proxyRepositoryProvider.overrideWithValue(sampleActiveProxy()),
            serviceRunningProvider.overrideWithValue(connected),
            environmentProvider.overrideWithValue(Environment::prod),
            pictureActiveProfile(),
            state::Override{&connectionNotifierProvider, [factory](state::Container& c) -> std::shared_ptr<state::ElementBase> {
                                return std::make_shared<state::AsyncNotifierElement<ConnectionNotifier>>(c, connectionNotifierProvider, factory);
                            }},
        };
        // Overrides are settled when the container is made, so each status needs a scene of its
        // own.
        Scene scene;
        if (!scene.open(outDir, shot, true, std::move(overrides))) return written;
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        scene.app->router()->go(QStringLiteral("/home"));
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (scene.app->grab().save(scene.prefix + QStringLiteral("home-") + name + QStringLiteral(".png"))) ++written;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    return written;
}

// The home page with the edition's access notices: pairing, an expired key and no server without a
// profile, and an expired key with the active profile (the banner alone).
int renderEditionHome(const QString& outDir, const Shot& shot) {
    int written = 0;
    // The value expired stands twice in this table, so the name, not the value, tells the last
    // case from the second.
    const std::pair<ZarvoAccess, QString> states[] = {{ZarvoAccess::needKey, QStringLiteral("pairing")},
                                                      {ZarvoAccess::expired, QStringLiteral("expired")},
                                                      {ZarvoAccess::noServer, QStringLiteral("noServer")},
                                                      {ZarvoAccess::expired, QStringLiteral("expiredWithProfile")}};
    for (const auto& [access, name] : states) {
        std::vector<state::Override> overrides;
        TolvaneEndpoints endpoints;
        endpoints.bot = QStringLiteral("https://bot.zarvo.invalid/zarvo_bot");
        overrides.push_back(tolvaneEndpointsProvider.overrideWithValue(endpoints));
        // This case gets a repository and an active profile; the other three show their notice on
        // a home page without a profile.
        if (name == u"expiredWithProfile") {
            overrides.push_back(profileRepositoryProvider.overrideWithValue(std::make_shared<SampleProfileRepository>()));
            overrides.push_back(pictureActiveProfile());
        }
        Scene scene;
        if (!scene.open(outDir, shot, true, std::move(overrides))) return written;
        // A fixed pairing identity, so that the pictures stay the same from run to run.
        QFile pair(QDir(scene.home.path()).filePath(QStringLiteral("support/zarvo_pair.json")));
        // Opening a file does not create its folder, so the parent is made first. The file is in
        // place before the access is set and the home page is opened below.
        QDir().mkpath(QFileInfo(pair).absolutePath());
        if (pair.open(QIODevice::WriteOnly)) pair.write(R"({"code": "k7m2p9qa4x", "token": "h3n8r2t6w9y4b5c7"})");
        pair.close();
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        scene.container->notifier(zarvoAccessProvider)->set(access);
        scene.app->router()->go(QStringLiteral("/home"));
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (scene.app->grab().save(scene.prefix + QStringLiteral("home-access-") + name + QStringLiteral(".png"))) ++written;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    return written;
}

// The home page with the crash note: a report under way, sent and failed; and the settings page
// with the report tile after a report that went out.
int renderCrashReport(const QString& outDir, const Shot& shot) {
    int written = 0;
    // The number codes the outcome: -1 for a report still under way, 1 for sent and 0 for failed.
    // Below zero the report provider gets a task that does not end, otherwise a ready answer.
    const std::pair<int, QString> states[] = {{-1, QStringLiteral("sending")}, {1, QStringLiteral("sent")}, {0, QStringLiteral("failed")}};
    for (const auto& [outcome, name] : states) {
        std::vector<state::Override> overrides;
        if (outcome < 0) {
            // A report that never ends, with a crash pending.
            overrides.push_back(zarvoCrashReportProvider.overrideWith([](state::Ref&) -> QCoro::Task<std::optional<bool>> {
                // Nothing fulfils this OneShot, so the coroutine stays at its co_await and the
                // page keeps showing the report as under way. It is static because the waiting
                // coroutine must not lose it when the override or the scene goes.
                static state::OneShot<std::optional<bool>> never;
                std::optional<bool>& value = co_await never;
                co_return value;
            }));
        } else {
            overrides.push_back(zarvoCrashReportProvider.overrideWithValue(std::optional<bool>(outcome == 1)));
        }
        Scene scene;
        // The crash is recorded before the app opens, since the app is to find it already pending
        // when it starts.
        ZarvoCrash::install(scene.home.path());
        ZarvoCrash::record(QStringLiteral("zone"), QStringLiteral("a picture's crash"), QString());
        if (!scene.open(outDir, shot, true, std::move(overrides))) {
            // The crash record is shared by the whole process, so it is cleared on this way out as
            // well as at the end of each round; otherwise later pictures could carry the note.
            ZarvoCrash::reset();
            return written;
        }
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        scene.app->router()->go(QStringLiteral("/home"));
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (scene.app->grab().save(scene.prefix + QStringLiteral("home-crash-") + name + QStringLiteral(".png"))) ++written;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        ZarvoCrash::reset();
    }
    return written;
}

// The country views: the picker with every country of the table (mixed delays, one chosen) and a
// landmark card over it, the home page's card in its states and the settings tile.
ZarvoCountriesState pictureCountries(bool running, const QString& without = QString()) {
    // Delays to spread over the servers: a server takes the entry at (i + n) % 10, where i is the
    // country's place in the table and n the server's number. Server 2 of country 7 gets entry 9,
    // which is 399.
    static const int delays[] = {45, 149, 230, 0, 420, 65000, 88, 0, 150, 399};
    std::vector<ZarvoServer> servers;
    int i = 0;
    for (const ZarvoCountry& country : zarvoCountries()) {
        // Countries have 1 to 5 servers in turn, so number 7 has 3. The country left out gets
        // none, yet i still counts it, and the other countries keep the server counts and delays
        // they have in the other pictures.
        const int count = country.code == without ? 0 : 1 + i % 5;
        for (int n = 1; n <= count; ++n) {
            ZarvoServer s;
            s.tag = QStringLiteral("Зарво-%1-%2-vless").arg(country.code).arg(n);
            s.code = country.code;
            s.delay = delays[(i + n) % 10];
            // At most one server is selected, the first of NL, and it agrees with activeCode
            // below; while not running none is.
            s.selected = running && country.code == QStringLiteral("NL") && n == 1;
            servers.push_back(s);
        }
        ++i;
    }
    ZarvoCountriesState state;
    state.countries = groupByCountry(servers);
    state.running = running;
    if (running) {
        state.activeCode = QStringLiteral("NL");
        ZarvoServer automatic;
        automatic.tag = QStringLiteral("auto");
        automatic.delay = 62;
        state.autoServer = automatic;
    }
    return state;
}

// Each case is a scene whose country state is given from outside. An empty route means the picker
// over the start page, with a second picture of a landmark card; any other route is a page whose
// card or tile is pictured.
int renderCountries(const QString& outDir, const Shot& shot) {
    int written = 0;
    struct Case {
        QString name;
        QString chosen;
        std::optional<ZarvoCountriesState> state;  // none: still loading
        QString route;
    };
    const Case cases[] = {
        {QStringLiteral("picker"), QStringLiteral("BY"), pictureCountries(false), QString()},
        {QStringLiteral("home-card-loading"), QString(), std::nullopt, QStringLiteral("/home")},
        {QStringLiteral("home-card-auto"), QString(), pictureCountries(true), QStringLiteral("/home")},
        {QStringLiteral("home-card-absent"), QStringLiteral("GB"), pictureCountries(false, QStringLiteral("GB")), QStringLiteral("/home")},
        {QStringLiteral("home-card-chosen"), QStringLiteral("LV"), pictureCountries(false), QStringLiteral("/home")},
        {QStringLiteral("settings-tile"), QStringLiteral("LV"), pictureCountries(false), QStringLiteral("/settings")},
    };
    for (const Case& c : cases) {
        std::vector<state::Override> overrides;
        // A case without a state becomes the loading value, which is how the card's waiting look
        // is reached.
        overrides.push_back(zarvoCountriesProvider.overrideWithValue(
            c.state ? state::AsyncValue<ZarvoCountriesState>::data(*c.state) : state::AsyncValue<ZarvoCountriesState>::loading()));
        overrides.push_back(zarvoCountryGuardProvider.overrideWithValue(nullptr));
        overrides.push_back(zarvoProbeProvider.overrideWithValue(QHash<QString, int>{}));
        Scene scene;
        if (!scene.open(outDir, shot, true, std::move(overrides))) return written;
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        state::Container& container = *scene.container;
        if (!c.chosen.isEmpty()) container.notifier(zarvoCountryPref)->update(c.chosen);
        // Takes the picture without settling, unlike the lambdas elsewhere, so a caller has to
        // settle first.
        const auto grab = [&](const QString& name) {
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            if (scene.app->grab().save(scene.prefix + QStringLiteral("country-") + name + QStringLiteral(".png"))) ++written;
        };
        if (c.route.isEmpty()) {
            startDetached(showCountryPicker(container));
            settle(150);
            grab(c.name);
            // The landmark card of a flag in the list.
            if (auto* sheet = qobject_cast<CountryPickerSheet*>(scene.app->overlayLayer()->top())) {
                const auto tiles = sheet->countryTiles();
                // The card is opened from the fourth tile, so the list must have at least four.
                if (tiles.size() > 3) {
                    if (auto* flag = qobject_cast<LandmarkFlag*>(tiles[3]->leading())) flag->showCard();
                    settle(60);
                    grab(c.name + QStringLiteral("-landmark"));
                }
            }
            while (ui::OverlayPanel* top = scene.app->overlayLayer()->top()) top->dismiss();
        } else {
            scene.app->router()->go(c.route);
            settle(150);
            grab(c.name);
        }
        settle(10);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    return written;
}

// The updater on the home page (an offer, a download at 42 %, a failed install's hint) and its
// settings tile (a newer version, a check under way, the latest version).
int renderUpdate(const QString& outDir, const Shot& shot) {
    using Release = state::AsyncValue<std::optional<ZarvoUpdateInfo>>;
    // The first version is the one on offer and the second the one installed. In the next value
    // both are the same, which gives the tile for the latest version.
    const ZarvoUpdateInfo newer{QStringLiteral("2.1.0"), QStringLiteral(ZARVO_VERSION),
                                QStringLiteral("https://github.com/zarvo-app/zarvo/releases/download/v2.1.0/Zarvo-2.1.0.dmg")};
    const ZarvoUpdateInfo same{QStringLiteral(ZARVO_VERSION), QStringLiteral(ZARVO_VERSION), newer.url};
    // One updater state with the page that shows it. A progress from 0 to 1 stands for a download
    // under way and an error text for a failed install; both are empty otherwise.
    struct State {
        QString route;
        QString name;
        Release release;
        std::optional<double> progress;
        std::optional<QString> error;
    };
    const State states[] = {
        {QStringLiteral("/home"), QStringLiteral("home-update-offer"), Release::data(newer), std::nullopt, std::nullopt},
        {QStringLiteral("/home"), QStringLiteral("home-update-downloading"), Release::data(newer), 0.42, std::nullopt},
        {QStringLiteral("/home"), QStringLiteral("home-update-hint"), Release::data(newer), std::nullopt,
         QStringLiteral("Не удалось обновить автоматически (в образе нет .app). Скачайте dmg со страницы релиза.")},
        {QStringLiteral("/settings"), QStringLiteral("settings-update-newer"), Release::data(newer), std::nullopt, std::nullopt},
        {QStringLiteral("/settings"), QStringLiteral("settings-update-checking"), Release::loading(), std::nullopt, std::nullopt},
        {QStringLiteral("/settings"), QStringLiteral("settings-update-latest"), Release::data(same), std::nullopt, std::nullopt},
    };
    int written = 0;
    for (const State& picture : states) {
        Scene scene;
        if (!scene.open(outDir, shot, true)) return written;
        QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
        auto updater = scene.container->notifier(zarvoUpdateProvider);
        ZarvoUpdateState next;
        next.release = picture.release;
        next.progress = picture.progress;
        next.error = picture.error;
        // Puts the finished state into the updater before the page opens; the pictures then need
        // no check, download or install to have run.
        updater->setState(next);
        scene.app->router()->go(picture.route);
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (scene.app->grab().save(scene.prefix + picture.name + QStringLiteral(".png"))) ++written;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    return written;
}

// The active-outbound card and the delay pill on a page, with the address hidden and revealed.
int renderProxyFooter(const QString& outDir) {
    // Builds its own small stack instead of a Scene, because the two widgets are pictured on a
    // bare page. It runs once for both themes, with no language set and none in the file names.
    int written = 0;
    for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        QTemporaryDir home;
        auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
        if (!store) return written;
        // Declared after the home and before the page, so the widgets go first, then the
        // container, then the folder.
        state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                    platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                    serviceRunningProvider.overrideWithValue(true),
                                    proxyRepositoryProvider.overrideWithValue(sampleActiveProxy())});
        while (!container.read(translationsProvider).hasValue()) settle(10);
        const auto scheme = ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), mode == AppThemeMode::dark);
        QWidget page;
        page.setObjectName(QStringLiteral("app"));
        // The role is set ahead of the style sheet: a sheet that selects by property is not worked
        // out again by itself when the property changes later.
        page.setProperty("role", QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        page.setPalette(ui::palette(scheme));
        QApplication::setPalette(ui::palette(scheme));
        page.setStyleSheet(ui::styleSheet(scheme, QString()));
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 24, 16, 24);
        column->setSpacing(24);
        column->addWidget(new ActiveProxyDelayIndicator(container, &page));
        column->addStretch(1);
        column->addWidget(new ActiveProxyFooter(container, {}, &page));
        page.resize(420, 260);
        page.show();
        const QString prefix = outDir + QStringLiteral("/proxy-footer-") + appThemeModeName(mode) + QLatin1Char('-');
        auto save = [&](const QString& name) {
            settle(80);
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            if (page.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
        };
        save(QStringLiteral("hidden"));
        container.notifier(showIpProvider)->toggle();
        save(QStringLiteral("revealed"));
    }
    return written;
}

// The group of the proxies page's pictures: 200 outbounds (one a member group) with flags, company
// badges, delays of every colour, a timed-out and an untested one, traffic marks and long names.
std::shared_ptr<ProxyRepository> manyProxies() {
    tcore::OutboundGroup group;
    group.set_tag("select");
    // The chosen outbound has to be one of those built below: "Frankfurt 3" is i = 16, as 16 % 8
    // is 0 and 16 / 8 + 1 is 3.
    group.set_selected("Frankfurt 3");
    auto* automatic = group.add_items();
    automatic->set_tag("auto");
    automatic->set_tagdisplay("auto");
    automatic->set_type("urltest");
    automatic->set_isgroup(true);
    // Names the member the group uses, "Amsterdam 7", which is i = 49 below; here it has a space
    // on each side.
    automatic->set_groupselectedtagdisplay(" Amsterdam 7 ");
    automatic->set_urltestdelay(96);
    const char* cities[] = {"Frankfurt", "Amsterdam", "Tokyo", "Paris", "New York", "Istanbul", "São Paulo", "Singapore"};
    const char* codes[] = {"de", "nl", "jp", "fr", "us", "tr", "br", "sg"};
    const char* orgs[] = {"Hetzner Online GmbH", "DigitalOcean, LLC", "Amazon.com", "OVH SAS", "Google LLC", "", "", ""};
    const char* types[] = {"vless", "trojan", "shadowsocks", "hysteria2", "vmess", "tuic"};
    const int delays[] = {128, 812, 1640, 0, 65535, 342, 1201, 57};
    // Together with the automatic group this makes 200 items. City, country code, company and base
    // delay all repeat after eight, so they stay matched, while the type repeats after six and
    // moves against them.
    for (int i = 0; i < 199; ++i) {
        auto* item = group.add_items();
        const std::string city = cities[i % 8];
        item->set_tag(city + " " + std::to_string(i / 8 + 1));
        item->set_tagdisplay(i == 5 ? city + " " + std::to_string(i / 8 + 1) + " · Premium unlimited streaming and gaming"
                                    : item->tag());
        item->set_type(types[i % 6]);
        // Adds 0, 1 or 2 so that equal base delays differ a little: i = 8 has 128 + 1 = 129.
        item->set_urltestdelay(delays[i % 8] + (i / 8) % 3);
        // Zero marks an untested outbound, so it must stay zero; i = 11 would otherwise come out
        // as 1.
        if (delays[i % 8] == 0) item->set_urltestdelay(0);
        if (i % 3 == 0) item->set_download(1024 * (i + 1));
        item->mutable_ipinfo()->set_country_code(codes[i % 8]);
        item->mutable_ipinfo()->set_org(orgs[i % 8]);
    }
    auto proxies = std::make_shared<FakeProxyRepository>();
    proxies->group = std::move(group);
    return proxies;
}

// A container in a temporary home with the shot's language, connected or not, over `proxies`.
struct ProxyPictureStack {
    // A store that does not open leaves the container null, and callers check for that. Whether
    // the service runs is fixed for the life of the stack, so showing both states takes two
    // stacks.
    ProxyPictureStack(const Shot& shot, bool running, std::shared_ptr<ProxyRepository> proxies) {
        auto opened = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
        if (!opened) return;
        store = *opened;
        (void)store->set(LocalePreferences::kKey, appLocaleName(shot.locale));
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            sharedPreferencesProvider.overrideWithValue(store),
            platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
            serviceRunningProvider.overrideWithValue(running), proxyRepositoryProvider.overrideWithValue(std::move(proxies))});
        while (!container->read(translationsProvider).hasValue()) settle(10);
    }
    // The members go in the reverse of this order: the container, then the store, then the folder
    // with its file.
    QTemporaryDir home;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
};

// Joins the names in the same way as Scene::open() does and adds what is pictured, for functions
// that draw in a window of their own.
QString picturePrefix(const QString& outDir, const Shot& shot, const QString& what) {
    return outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') + appThemeModeName(shot.mode) + QLatin1Char('-') +
           shot.sizeName + QLatin1Char('-') + what + QLatin1Char('-');
}

// The proxies page with 200 outbounds (and its sort menu), and while disconnected.
int renderProxiesPage(const QString& outDir, const Shot& shot) {
    int written = 0;
    QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
    for (bool running : {true, false}) {
        ProxyPictureStack stack(shot, running, manyProxies());
        if (!stack.container) return written;
        QWidget window;
        styleWindow(window, shot);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* page = new ProxiesOverviewPage(*stack.container, {}, [] {}, &window);
        column->addWidget(page);
        window.show();
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        const QString prefix = picturePrefix(outDir, shot, QStringLiteral("proxies"));
        if (window.grab().save(prefix + (running ? QStringLiteral("grid.png") : QStringLiteral("disconnected.png")))) ++written;
        // The sort menu is pictured over the full grid, so the disconnected round ends here with
        // one file.
        if (!running) continue;
        QMenu* menu = page->sortMenu();
        menu->adjustSize();
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        // Lines up the right edge of the menu with that of its button, just under it. With a
        // button 40 wide and a menu 200 wide the menu starts 160 to the left of the button, and
        // max() on the next line keeps it from starting outside the window.
        const QPoint at = page->sortButton()->mapTo(&window, QPoint(page->sortButton()->width() - menu->width(), page->sortButton()->height()));
        painter.drawPixmap(QPoint(std::max(0, at.x()), at.y()), menu->grab());
        painter.end();
        if (picture.save(prefix + QStringLiteral("sort.png"))) ++written;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return written;
}

// The chain diagram with every layer off, with extra security on in WARP mode, and with the
// unblocker on in Psiphon mode.
int renderChainTimeline(const QString& outDir, const Shot& shot) {
    int written = 0;
    QGuiApplication::setLayoutDirection(layoutDirectionOf(shot.locale));
    ProxyPictureStack stack(shot, false, manyProxies());
    if (!stack.container) return written;
    state::Container& container = *stack.container;
    QWidget window;
    styleWindow(window, shot);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new ChainTimelineView(container, &window));
    window.show();
    const QString prefix = picturePrefix(outDir, shot, QStringLiteral("chain"));
    auto save = [&](const QString& name) {
        settle(80);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (window.grab().save(prefix + name + QStringLiteral(".png"))) ++written;
    };
    save(QStringLiteral("off"));
    container.notifier(singbox::ConfigOptions::chainStatus)->update(ChainStatus::extraSecurity);
    container.notifier(singbox::ConfigOptions::extraSecurityMode)->update(ChainMode::warp);
    save(QStringLiteral("extraSecurity"));
    // Moving the status to the unblocker turns the other layer off but leaves its WARP mode
    // stored.
    container.notifier(singbox::ConfigOptions::chainStatus)->update(ChainStatus::unblocker);
    container.notifier(singbox::ConfigOptions::unblockerMode)->update(ChainMode::psiphon);
    save(QStringLiteral("unblocker"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return written;
}

// The chain page over the pictures' profiles: both layers off, the unblocker's seven WARP rows,
// extra security over Psiphon with a region's flag, and the unblocker's profile row.
int renderChainOptions(const QString& outDir, const Shot& shot) {
    std::vector<state::Override> overrides{
        profileRepositoryProvider.overrideWithValue(std::make_shared<SampleProfileRepository>()),
        pictureActiveProfile(),
        state::Override{&hasAnyProfileProvider, [](state::Container& c) -> std::shared_ptr<state::ElementBase> {
                            return std::make_shared<state::StreamElement<bool>>(
                                c, hasAnyProfileProvider, [](state::Ref&, state::StreamSink<bool> sink) { sink.add(true); });
                        }},
    };
    Scene scene;
    if (!scene.open(outDir, shot, true, std::move(overrides))) return 0;
    state::Container& container = *scene.container;
    using Options = singbox::ConfigOptions;
    if (shot.locale == AppLocale::fa) QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    scene.app->router()->go(QStringLiteral("/settings/chain-options"));
    int written = 0;
    auto save = [&](const QString& name) {
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (scene.app->grab().save(scene.prefix + QStringLiteral("chainOptions-") + name + QStringLiteral(".png"))) ++written;
    };
    save(QStringLiteral("off"));
    container.notifier(Options::unblockerWarpLicenseKey)->update(QStringLiteral("x7Kq2-19LmZ-p0Rt4"));
    container.notifier(Options::unblockerWarpPort)->update(2408);
    container.notifier(Options::unblockerMode)->update(ChainMode::warp);
    container.notifier(Options::chainStatus)->update(ChainStatus::unblocker);
    save(QStringLiteral("unblocker-warp"));
    container.notifier(Options::extraSecurityPsiphonRegion)->update(PsiphonRegion::switzerland);
    container.notifier(Options::extraSecurityMode)->update(ChainMode::psiphon);
    // The status decides which layer is on. The unblocker's WARP values stay stored while extra
    // security has its turn.
    container.notifier(Options::chainStatus)->update(ChainStatus::extraSecurity);
    save(QStringLiteral("extraSecurity-psiphon"));
    // Back to the unblocker, now in another mode, so the profile row takes the place of the WARP
    // rows.
    container.notifier(Options::unblockerMode)->update(ChainMode::profile);
    container.notifier(Options::chainStatus)->update(ChainStatus::unblocker);
    save(QStringLiteral("unblocker-profile"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return written;
}

// The settings sections in the states the plain route pictures do not show: TLS tricks with
// fragmenting on, Inbound with LAN sharing on, General scrolled to its end and its interval slider.
int renderSettingsSections(const QString& outDir, const Shot& shot) {
    Scene scene;
    if (!scene.open(outDir, shot, true)) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    int written = 0;
    auto save = [&](const QString& name) {
        settle(80);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(scene.prefix + QStringLiteral("settings-") + name + QStringLiteral(".png"))) ++written;
    };
    container.notifier(singbox::ConfigOptions::enableTlsFragment)->update(true);
    container.notifier(singbox::ConfigOptions::enableTlsPadding)->update(true);
    app.router()->go(QStringLiteral("/settings/tls-tricks"));
    save(QStringLiteral("tlsTricks-on"));
    container.notifier(singbox::ConfigOptions::lanSharingPassword)->update(QStringLiteral("secret"));
    container.notifier(singbox::ConfigOptions::allowConnectionFromLan)->update(true);
    app.router()->go(QStringLiteral("/settings/inbound-options"));
    save(QStringLiteral("inbound-lan"));
    app.router()->go(QStringLiteral("/settings/general"));
    // The scroll bar has its range only once the page is laid out; before that maximum() would
    // give no useful end. More than one page can hold a list with this name, so hidden ones are
    // left as they are.
    settle(80);
    for (auto* scroll : app.findChildren<QScrollArea*>(QStringLiteral("settingsList")))
        if (scroll->isVisible()) scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    save(QStringLiteral("general-end"));
    if (auto* interval = app.findChild<UrlTestIntervalTile*>()) startDetached(interval->pick());
    save(QStringLiteral("general-interval"));
    container.read(ui::rootNavKeyProvider)->layer->dismissTop();
    // Gives the waiting pick() a turn to end after its dialog is dismissed, while the page it
    // belongs to still exists.
    settle();
    return written;
}

// Every route, and the routing page with its general options, as a user sees them after switching
// while the page is open: built in English and light, then switched to dark ("live-dark-"), then
// to Persian ("live-dark-fa-"), then back to English and light for the next one.
int renderLiveSwitches(const QString& outDir, QSize size, const QString& sizeName) {
    // A single scene is kept for all routes, since the point is an app that lives through the
    // switches; building a new one for each look would show nothing of that.
    Scene scene;
    if (!scene.open(outDir, Shot{AppLocale::en, AppThemeMode::light, size, sizeName}, true)) return 0;
    state::Container& container = *scene.container;
    App& app = *scene.app;
    const auto themes = container.notifier(themePreferencesProvider);
    const auto locales = container.notifier(localePreferencesProvider);
    int written = 0;
    // Live pictures put the size last: the general routing options give
    // "live-dark-routing-general-wide.png". The prefix of the scene is not used, as its theme and
    // language stop being true after a switch.
    auto save = [&](const QString& name) {
        settle(120);
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        if (app.grab().save(outDir + QStringLiteral("/live-") + name + QLatin1Char('-') + sizeName + QStringLiteral(".png")))
            ++written;
    };
    // Expects English and light on entry and leaves the same behind for the next page. A language
    // change can take effect some time after the call, so the turn of the layout direction is used
    // as the sign that it has arrived.
    auto switchWhileOpen = [&](const QString& page) {
        settle(80);
        themes->changeThemeMode(AppThemeMode::dark);
        save(QStringLiteral("dark-") + page);
        locales->changeLocale(AppLocale::fa);
        while (QGuiApplication::layoutDirection() != Qt::RightToLeft) settle(10);
        save(QStringLiteral("dark-fa-") + page);
        locales->changeLocale(AppLocale::en);
        themes->changeThemeMode(AppThemeMode::light);
        while (QGuiApplication::layoutDirection() != Qt::LeftToRight) settle(10);
        settle(80);
    };
    const RoutingConfig config = container.read(goRouterNotiferProvider)->config();
    for (const BranchDef& branch : config.branches)
        for (const RouteDef& route : branch.routes) {
            app.router()->go(exampleLocation(route));
            switchWhileOpen(branch.name + QLatin1Char('.') + route.name);
        }
    // The preference adds the general options to the routing page, which the tour above pictured
    // without them.
    container.notifier(Preferences::showRouteGeneralOptions)->update(true);
    app.router()->go(QStringLiteral("/settings/routing-options"));
    switchWhileOpen(QStringLiteral("routing-general"));
    return written;
}

}  // namespace

// The tray's menu with its service-mode submenu open beside it, drawn from the menu widgets (an
// offscreen desktop has no tray to show the icon in).
int renderTrayMenu(const QString& outDir, const Shot& shot) {
    Scene scene;
    if (!scene.open(outDir, shot, true)) return 0;
    // Made after the scene so that it is destroyed before the container it reads.
    SystemTray tray(*scene.container);
    settle(200);
    QMenu* menu = tray.menu();
    QMenu* modes = nullptr;
    // Takes the action that has a menu of its own; if there were more than one, the last would be
    // used. Without any there is nothing to draw beside the menu and the function returns 0.
    for (QAction* action : menu->actions())
        if (action->menu()) modes = action->menu();
    if (!modes) return 0;
    for (QMenu* m : {menu, modes}) {
        // The style is applied first, so that adjustSize() measures the menu with its final font
        // and paddings.
        m->ensurePolished();
        m->adjustSize();
    }
    const QPixmap main = menu->grab();
    const QPixmap sub = modes->grab();
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const int gap = 8;
    int modesTop = 0;
    for (QAction* action : menu->actions())
        if (action->menu() == modes) modesTop = menu->actionGeometry(action).top();
    // For a menu of 200 by 300, a submenu of 150 by 100 and a row at 250 the picture is 200 + 8 +
    // 150 + 16 = 374 wide and 350 + 16 = 366 high; the submenu reaches below the menu there and
    // sets the height.
    QPixmap picture(main.width() + gap + sub.width() + 2 * gap, std::max(main.height(), modesTop + sub.height()) + 2 * gap);
    picture.fill(scene.app->palette().color(QPalette::Window));
    QPainter painter(&picture);
    // Right to left puts the submenu on the left: with a menu 200 wide and a submenu 150 wide the
    // menu goes to x = 166 and the submenu to 8, against 8 and 216 the other way.
    const int mainX = rtl ? gap + sub.width() + gap : gap;
    const int subX = rtl ? gap : gap + main.width() + gap;
    painter.drawPixmap(mainX, gap, main);
    painter.drawPixmap(subX, gap + modesTop, sub);
    painter.end();
    return picture.save(scene.prefix + QStringLiteral("trayMenu.png")) ? 1 : 0;
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the QApplication is built, so the variable has to be set
    // before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The first argument is the output folder, which is why languages and --switches are read from
    // the second on.
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    // Without animations a sheet or dialog stands in its final place after a short settle; with
    // them the pictures could catch it on the way.
    ui::Animations::setEnabled(false);
    // The languages: English and Persian unless others are named ("ar", "zh_CN" or "zhCn").
    // "--switches": only the first start at the default size and the pictures after live switches.
    bool switchesOnly = false;
    std::vector<AppLocale> locales;
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (name == u"--switches") {
            switchesOnly = true;
            continue;
        }
        // Two spellings are tried, the app's own locale name first and the name of the text data
        // after it, and the first match stays.
        std::optional<AppLocale> locale = appLocaleFromName(name);
        for (AppLocale candidate : kAppLocales)
            if (!locale && textDataName(candidate) == name) locale = candidate;
        // An unknown name ends the program before any picture is made, so a typing error does not
        // cost a long run.
        if (!locale) {
            std::fprintf(stderr, "unknown language: %s\n", argv[i]);
            return 2;
        }
        locales.push_back(*locale);
    }
    if (locales.empty()) locales = {AppLocale::en, AppLocale::fa};
    int written = 0;
    // The first start at the window's default size: every route, the home page's notices, the
    // dialogs and the sheets.
    const Shot firstStart{AppLocale::en, AppThemeMode::light, QSize(868, 668), QStringLiteral("default")};
    written += render(outDir, firstStart, true);
    written += renderEditionHome(outDir, firstStart);
    written += renderOverlays(outDir, firstStart);
    written += renderProfileSheets(outDir, firstStart);
    for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                     std::pair{QSize(420, 800), QStringLiteral("mobile")}})
        written += renderLiveSwitches(outDir, size, name);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    if (switchesOnly) {
        std::printf("%d pictures in %s\n", written, qPrintable(outDir));
        // Succeeds when at least one picture was written; a single one that failed shows only in
        // the count.
        return written > 0 ? 0 : 1;
    }
    for (AppLocale locale : locales)
        for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark})
            for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                             std::pair{QSize(420, 800), QStringLiteral("mobile")}}) {
                // A scene in a right-to-left language can leave its direction set for the process,
                // and render(), for one, does not put it back. Resetting it here gives each size,
                // theme and language the same start.
                QGuiApplication::setLayoutDirection(Qt::LeftToRight);
                const Shot shot{locale, mode, size, name};
                written += render(outDir, shot, true);
                written += render(outDir, shot, false);
                written += renderProfileDetails(outDir, shot);
                written += renderProfilesList(outDir, shot);
                written += renderProfileSheets(outDir, shot);
                written += renderRouting(outDir, shot);
                written += renderPerApp(outDir, shot);
                written += renderProxiesPage(outDir, shot);
                written += renderChainTimeline(outDir, shot);
                written += renderChainOptions(outDir, shot);
                written += renderHome(outDir, shot);
                written += renderEditionHome(outDir, shot);
                written += renderCrashReport(outDir, shot);
                written += renderCountries(outDir, shot);
                written += renderUpdate(outDir, shot);
                written += renderSettingsSections(outDir, shot);
                // The tray menu does not depend on the window's size, so it is drawn for one of
                // the two sizes.
                if (name == QStringLiteral("wide")) written += renderTrayMenu(outDir, shot);
            }
    for (AppLocale locale : locales)
        for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            // Overlays are rendered here at the wide size and the setting dialogs at both, so they
            // have a loop of their own apart from the page pictures.
            written += renderOverlays(outDir, Shot{locale, mode, QSize(1100, 760), QStringLiteral("wide")});
            for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                             std::pair{QSize(420, 800), QStringLiteral("mobile")}})
                written += renderSettingDialogs(outDir, Shot{locale, mode, size, name});
        }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Outside the loops, because it goes through both themes by itself and takes no language.
    written += renderProxyFooter(outDir);
    std::printf("%d pictures in %s\n", written, qPrintable(outDir));
    return written > 0 ? 0 : 1;
}
