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
#include "features/connection/notifier/service_running.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/widget/active_proxy_delay_indicator.h"
#include "features/proxy/widget/active_proxy_footer.h"
#include "features/proxy/widget/ip_text.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace zarvo;

namespace {

// Runs the event loop until the time is up, so that layouts, queued calls and repaints are done
// before the next step. One processEvents call is not enough, as it returns once the queue is
// empty, even if a timer is about to fire.
void settle(int ms = 40) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Example parameters for the routes that take some.
QString exampleLocation(const RouteDef& route) {
    // The same three values are offered to every route, whichever of them its path uses.
    return fillPath(route.path, {{QStringLiteral("id"), QStringLiteral("1")},
                                 {QStringLiteral("orderId"), QStringLiteral("1")},
                                 {QStringLiteral("ruleEnum"), QStringLiteral("domain")}});
}

// One combination to render. The size name serves only the file names.
struct Shot {
    AppLocale locale;
    AppThemeMode mode;
    QSize size;
    QString sizeName;
};

// Builds a fresh app for one shot and returns how many pictures were written. With the intro not
// completed it takes the intro page alone, otherwise it walks through the routes. A store that
// fails to open yields 0 and the run goes on with the next shot.
int render(const QString& outDir, const Shot& shot, bool introCompleted) {
    // Declared before the store and the container, so it is destroyed after them and the folder
    // exists for as long as they do.
    QTemporaryDir home;
    auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
    if (!store) return 0;
    (void)(*store)->set(QStringLiteral("intro_completed"), introCompleted);
    (void)(*store)->set(LocalePreferences::kKey, appLocaleName(shot.locale));
    (void)(*store)->set(ThemePreferences::kKey, appThemeModeName(shot.mode));
    // The overrides keep the run away from the user's own preferences and folders. The store has
    // been filled by now, so the first read already sees the shot's language and theme.
    state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path()))});
    while (!container.read(translationsProvider).hasValue()) settle(10);

    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    app.resize(shot.size);
    app.show();
    settle(80);
    // File names take the form locale-mode-size-page, which keeps the shots apart in one folder.
    const QString prefix = outDir + QLatin1Char('/') + appLocaleName(shot.locale) + QLatin1Char('-') +
                           appThemeModeName(shot.mode) + QLatin1Char('-') + shot.sizeName + QLatin1Char('-');
    int written = 0;
    // Waits for the page to settle before grabbing it, and counts a picture only if its file was
    // written.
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
            // Branch and route name together must be unique: a repeated pair would overwrite the
            // earlier picture and still be counted.
            save(branch.name + QLatin1Char('.') + route.name);
        }
    return written;
}

// The outbound in use for the pictures of the active-outbound card: measured, with an exit address.
class SampleProxyRepository final : public ProxyRepository {
public:
    CoreStream<ProxyResult<std::optional<tcore::OutboundGroup>>> watchProxies() override {
        return CoreStream<ProxyResult<std::optional<tcore::OutboundGroup>>>::empty();
    }
    CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>> watchActiveProxies() override {
        // Delivers a single group as soon as a listener subscribes and nothing afterwards, so
        // there is nothing to cancel and an empty subscription is enough.
        return CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>>([](auto observer) {
            tcore::OutboundGroup group;
            group.set_tag("select");
            auto* item = group.add_items();
            item->set_tag("Frankfurt");
            item->set_tagdisplay("Frankfurt 2 · Premium");
            item->set_type("vless");
            item->set_urltestdelay(128);
            // The mutable accessor creates the nested message on first use, and the following
            // calls fill that same one.
            item->mutable_ipinfo()->set_ip("203.0.113.42");
            item->mutable_ipinfo()->set_country_code("de");
            item->mutable_ipinfo()->set_org("Hetzner Online GmbH");
            if (observer.onData) observer.onData(std::vector<tcore::OutboundGroup>{group});
            return state::Subscription();
        });
    }
    // Selecting and testing report success without doing anything, as the pictures need neither.
    QCoro::Task<ProxyResult<void>> selectProxy(QString, QString) override { co_return ProxyResult<void>(); }
    QCoro::Task<ProxyResult<void>> urlTest(QString) override { co_return ProxyResult<void>(); }
};

// The active-outbound card and the delay pill on a page, with the address hidden and revealed.
int renderProxyFooter(const QString& outDir) {
    int written = 0;
    for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        QTemporaryDir home;
        auto store = PreferencesStore::open(QDir(home.path()).filePath(QStringLiteral("preferences.json")));
        // Returns the count so far, so pictures already taken for the light theme still count if
        // the dark one fails here.
        if (!store) return written;
        // A running service and the sample repository are put in place here, so both widgets have
        // data to show without a core behind them.
        state::Container container({sharedPreferencesProvider.overrideWithValue(*store),
                                    platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.path())),
                                    serviceRunningProvider.overrideWithValue(true),
                                    proxyRepositoryProvider.overrideWithValue(std::make_shared<SampleProxyRepository>())});
        while (!container.read(translationsProvider).hasValue()) settle(10);
        const auto scheme = ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), mode == AppThemeMode::dark);
        // Declared after the container, so the page and the child widgets it owns are destroyed
        // first, while the container they were given still exists.
        QWidget page;
        page.setObjectName(QStringLiteral("app"));
        page.setProperty("role", QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        // This page stands outside the app view, so palette and style sheet have to be set by hand
        // from the scheme.
        page.setPalette(ui::palette(scheme));
        page.setStyleSheet(ui::styleSheet(scheme, QString()));
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 24, 16, 24);
        column->setSpacing(24);
        column->addWidget(new ActiveProxyDelayIndicator(container, &page));
        // The stretch takes up the spare height, which holds the delay pill at the top and the
        // card at the bottom.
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
        // One toggle leads from hidden to revealed. This relies on the address starting out
        // hidden, and each theme begins again with its own container.
        container.notifier(showIpProvider)->toggle();
        save(QStringLiteral("revealed"));
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin while it is
    // constructed. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    // With animations on, a grab after a short wait could catch a page halfway through a
    // transition.
    ui::Animations::setEnabled(false);
    int written = 0;
    for (AppLocale locale : {AppLocale::en, AppLocale::fa})
        for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark})
            for (const auto& [size, name] : {std::pair{QSize(1100, 760), QStringLiteral("wide")},
                                             std::pair{QSize(420, 800), QStringLiteral("mobile")}}) {
                // The layout direction is global to the process, so it is reset before each shot;
                // otherwise right to left could carry over from one shot to the next.
                QGuiApplication::setLayoutDirection(Qt::LeftToRight);
                const Shot shot{locale, mode, size, name};
                // Two locales, two themes and two sizes make eight shots, each rendered once with
                // the routes and once with the intro.
                written += render(outDir, shot, true);
                written += render(outDir, shot, false);
            }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    written += renderProxyFooter(outDir);
    std::printf("%d pictures in %s\n", written, qPrintable(outDir));
    // One written picture is enough for success; the exit code is 1 only when there are none.
    return written > 0 ? 0 : 1;
}
