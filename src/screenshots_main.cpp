// Renders every route of the app offscreen into PNG files: wide and mobile sizes, light and dark,
// English and Persian (right to left). Run through scripts/screenshots.

#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/app/widget/app_view.h"
#include "features/proxy/widget/proxy_info_dialog.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"
#include "utils/detached_task.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace zarvo;

namespace {

void settle(int ms = 40) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Example parameters for the routes that take some.
QString exampleLocation(const RouteDef& route) {
    return fillPath(route.path, {{QStringLiteral("id"), QStringLiteral("1")},
                                 {QStringLiteral("orderId"), QStringLiteral("1")},
                                 {QStringLiteral("ruleEnum"), QStringLiteral("domain")}});
}

struct Shot {
    AppLocale locale;
    AppThemeMode mode;
    QSize size;
    QString sizeName;
};

// The setting dialogs, the consent dialogs and the proxy information dialog, one picture each.
int saveSettingDialogs(state::Container& container, const std::function<void(const QString&)>& save) {
    auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto key = container.read(ui::rootNavKeyProvider);
    if (!key || !key->layer) return 0;
    int shown = 0;
    auto shoot = [&](const QString& name, auto task) {
        startDetached(std::move(task));
        settle();
        save(QStringLiteral("dialog.") + name);
        if (key->layer) key->layer->dismissTop();
        settle();
        ++shown;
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
    shoot(QStringLiteral("settingRadio"),
          dialogs->showSettingRadio<QString>(QStringLiteral("IPv6 mode"),
                                             {QStringLiteral("ipv4_only"), QStringLiteral("prefer_ipv4"),
                                              QStringLiteral("prefer_ipv6"), QStringLiteral("ipv6_only")},
                                             QStringLiteral("prefer_ipv4"), QStringLiteral("ipv4_only"),
                                             {{QStringLiteral("ipv4_only"), QStringLiteral("IPv4 only")},
                                              {QStringLiteral("prefer_ipv4"), QStringLiteral("Prefer IPv4")}}));
    shoot(QStringLiteral("settingSlider"),
          dialogs->showSettingSlider(QStringLiteral("URL test interval"), 10, [] {},
                                     [](double v) { return QStringLiteral("%1 minutes").arg(static_cast<int>(v)); }));
    shoot(QStringLiteral("settingCheckbox"),
          dialogs->showSettingCheckbox(QStringLiteral("Protocol"), {QStringLiteral("tls"), QStringLiteral("quic")}, {}));
    shoot(QStringLiteral("warpLicense"), dialogs->showWarpLicense());
    shoot(QStringLiteral("psiphonLicense"), dialogs->showPsiphonLicense());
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
    return shown;
}

int render(const QString& outDir, const Shot& shot, bool introCompleted) {
    QTemporaryDir home;
    auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
    if (!store) return 0;
    (void)(*store)->set(QStringLiteral("intro_completed"), introCompleted);
    (void)(*store)->set(LocalePreferences::kKey, appLocaleName(shot.locale));
    (void)(*store)->set(ThemePreferences::kKey, appThemeModeName(shot.mode));
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path()))});
    while (!container.read(translationsProvider).hasValue()) settle(10);

    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    app.resize(shot.size);
    app.show();
    settle(80);
    const QString prefix = outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') +
                           appThemeModeName(shot.mode) + QLatin1Char('-') + shot.sizeName + QLatin1Char('-');
    int written = 0;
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
    const RoutingConfig config = container.read(goRouterNotiferProvider)->config();
    for (const BranchDef& branch : config.branches)
        for (const RouteDef& route : branch.routes) {
            app.router()->go(exampleLocation(route));
            save(branch.name + QLatin1Char('.') + route.name);
        }
    if (shot.locale == AppLocale::en) {
        app.router()->go(QStringLiteral("/"));
        saveSettingDialogs(container, save);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    ui::Animations::setEnabled(false);
    int written = 0;
    for (AppLocale locale : {AppLocale::en, AppLocale::fa})
        for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark})
            for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                             std::pair{QSize(420, 800), QStringLiteral("mobile")}}) {
                QGuiApplication::setLayoutDirection(Qt::LeftToRight);
                const Shot shot{locale, mode, size, name};
                written += render(outDir, shot, true);
                written += render(outDir, shot, false);
            }
    std::printf("%d pictures in %s\n", written, qPrintable(outDir));
    return written > 0 ? 0 : 1;
}
