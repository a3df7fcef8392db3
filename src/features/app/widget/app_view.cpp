#include "features/app/widget/app_view.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "core/notification/notice_services.h"
#include "core/theme/desktop_appearance.h"
#include "core/state/view_subscription.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/app_update/notifier/update_alert.h"
#include "features/app_update/widget/update_alert_dialog.h"
#include "features/chain/overview/chain_options_page.h"
#include "features/connection/widget/connection_wrapper.h"
#include "features/about/overview/about_page.h"
#include "features/home/overview/home_page.h"
#include "features/intro/overview/intro_page.h"
#include "features/proxy/widget/proxy_info_dialog.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/log/overview/logs_page.h"
#include "features/app/overview/settings_page.h"
#include "features/settings/overview/settings_routes.h"
#include "features/shortcut/widget/shortcut_wrapper.h"
#include "features/system_tray/widget/system_tray.h"
#include "features/window/notifier/window_notifier.h"
#include "features/window/widget/qt_window_manager.h"
#include "features/window/widget/window_wrapper.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/profile/overview/profile_details_page.h"
#include "features/profile/overview/profiles_page.h"
#include "features/route_rules/overview/routing_routes.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/widget/proxy_info_dialog.h"
#include "ui/overlay/dialog_notifier.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "ui/overlay/notice_layer.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/router/my_adaptive_layout.h"
#include "ui/router/router.h"
#include "ui/texts.h"
#include "ui/toolkit_translation.h"
#include "utils/error_presenter.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/keyboard_focus_ring.h"
#include "ui/widget/placeholder_page.h"
#include "utils/detached_task.h"

#include <QApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace zarvo {

namespace {

const log::Logger& appLogger() {
    static const log::Logger logger(QStringLiteral("App"), log::Category::presentation);
    return logger;
}

QString stateName(Qt::ApplicationState s) {
    switch (s) {
    case Qt::ApplicationActive: return QStringLiteral("AppLifecycleState.resumed");
    case Qt::ApplicationInactive: return QStringLiteral("AppLifecycleState.inactive");
    case Qt::ApplicationHidden: return QStringLiteral("AppLifecycleState.hidden");
    case Qt::ApplicationSuspended: return QStringLiteral("AppLifecycleState.paused");
    }
    return QStringLiteral("AppLifecycleState.detached");
}

// A failure is told in the app's language (the texts of the moment the set-up began).
QCoro::Task<void> initCore(std::shared_ptr<TavrikCoreService> service, std::shared_ptr<ToastService> toasts,
                           std::shared_ptr<const Translations> texts) {
    auto setup = service->init();
    const auto outcome = co_await setup;
    if (!outcome && toasts && texts) toasts->showErrorToast(outcome.error().notice(textLookup(texts)));
}

// The routes a placeholder page links to (the views that replace them bring their own).
QStringList linksOf(const QString& route) {
    if (route == u"home") return {QStringLiteral("proxies")};
    if (route == u"routingOptions") return {QStringLiteral("perAppProxy"), QStringLiteral("rule")};
    return {};
}

}  // namespace

void setUpCoreOnResume(state::Container& container) {
    std::shared_ptr<ToastService> toasts;
    try {
        toasts = container.read(toastServiceProvider);
    } catch (...) {
        appLogger().warning(QStringLiteral("failed to show notification"), std::current_exception());
    }
    const auto loaded = container.read(translationsProvider);
    startDetached(initCore(container.read(tavrikCoreServiceProvider), toasts, loaded.hasValue() ? loaded.requireValue() : nullptr));
}

App::App(state::Container& container, QWidget* parent) : App(container, Options{}, parent) {}

App::App(state::Container& container, Options options, QWidget* parent)
    : QWidget(parent), _container(container), _options(std::move(options)) {
    if (!_options.onResumed) _options.onResumed = setUpCoreOnResume;
    setObjectName(QStringLiteral("app"));
    setWindowTitle(QStringLiteral("Зарво"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(ui::sizes::windowMinimum);
    resize(ui::sizes::windowDefault);
    // Focus rings for the keyboard only (the stylesheet draws them from the mark).
    ui::markKeyboardFocusEverywhere();

    // The lifecycle: the first state now, then every change.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &App::applicationStateChanged);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &App::followForeground);
    applicationStateChanged(QGuiApplication::applicationState());

    _routerState = container.read(goRouterNotiferProvider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _router = new ui::Router(_routerState.get(),
                             [this](ui::Router& r, const RouteDef& route, const QHash<QString, QString>& params,
                                    const QUrl& location, int depth) {
                                 if (QWidget* page = makeRoutingPage(_container, r, route, params, location, depth)) return page;
                                 return makePage(r, route, params, depth);
                             },
                             this);
    layout->addWidget(_router);
    // Dialogs and sheets stand over the routed content (the layer is not in the layout: it covers
    // the whole window while a panel is open).
    _overlay = new ui::OverlayLayer(this);
    const auto navKey = container.read(ui::rootNavKeyProvider);
    navKey->layer = _overlay;
    // Toasts above everything.
    _notices = new ui::NoticeLayer(this);
    navKey->notices = _notices;
    QPointer<ui::Router> router(_router);
    navKey->goNamed = [router](const QString& name) {
        if (router) router->goNamed(name);
    };
    navKey->goNamedWith = [router](const QString& name, const QHash<QString, QString>& params) {
        if (router) router->goNamed(name, params);
    };

    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (next.hasValue()) {
            _texts = next.requireValue();
            retranslate();
        }
    });
    state::observe(this, container, themePreferencesProvider, [this](const auto&, const auto&) { applyTheme(true); }, false);
    state::observe(this, container, localePreferencesProvider, [this](const auto&, const AppLocale& locale) {
        QGuiApplication::setLayoutDirection(locale == AppLocale::ar || locale == AppLocale::fa ? Qt::RightToLeft
                                                                                                : Qt::LeftToRight);
        ui::applyToolkitTranslation(locale);
        applyTheme(false);
    });
    // Held for as long as the app view lives: the periodic profile updates run while it does.
    state::observe(this, container, foregroundProfilesUpdateNotifierProvider, [](const auto&, const auto&) {}, false);
    new ConnectionWrapper(container, this);

    _router->start(_options.initialLocation);
    attachDesktopWindow();
    if (_options.updateAlert) {
        const auto dialogs = container.read(ui::dialogNotifierProvider);
        startDetached(UpdateAlert::run(container, [dialogs](QString running, AppcastItem release) {
            return UpdateAlertDialog::show(dialogs, std::move(running), std::move(release));
        }));
    }
}

// With the desktop's window manager (the start-up binds one), this view is the window: it is
// restored from the stored state (and shown unless the start is silent), keeps its state, asks on
// close, and lives in the tray. Quitting goes through the window, never through a closed window.
void App::attachDesktopWindow() {
    const auto manager = std::dynamic_pointer_cast<QtWindowManager>(_container.read(windowManagerProvider));
    if (!manager) return;
    manager->attach(this);
    setProperty("showsItself", true);
    QApplication::setQuitOnLastWindowClosed(false);
    new WindowWrapper(_container, this);
    new ShortcutWrapper(_container, this);
    auto* tray = new SystemTray(_container, this);
    QPointer<SystemTray> kept(tray);
    manager->setBeforeDestroy([kept] {
        if (kept) kept->remove();
    });
    startDetached(state::future(_container, windowNotifierProvider));
}

App::~App() {
    if (_applicationPalette) QApplication::setPalette(*_applicationPalette);
}

void App::applicationStateChanged(Qt::ApplicationState next) {
    _appState = next;
    appLogger().info(QStringLiteral("current app state"));
    appLogger().info(stateName(next));
    followForeground();
}

// On the desktop the app is in the foreground while it is active with its window shown (not
// minimised). A popup that takes the focus (the tray menu, a context menu) neither brings the app
// to the foreground nor sends it back: the tray menu opened over a hidden or unfocused window does
// not set the core up again. Each entry into the foreground is one resume.
void App::followForeground() {
    bool now = _appState == Qt::ApplicationActive && isVisible() && !window()->isMinimized();
    if (now)
        if (const QWindow* focus = QGuiApplication::focusWindow(); focus && focus->type() == Qt::Popup) now = _foreground;
    if (now == _foreground) return;
    _foreground = now;
    if (now) _options.onResumed(_container);
}

namespace {

// Where the profile list's actions lead: the window's dialogs, sheets and routes.
ProfilesPage::Navigation profilesNavigation(state::Container& container, QPointer<ui::Router> at) {
    return zarvo::profilesNavigation(
        container, [at] { if (at) at->go(QStringLiteral("/home")); },
        [at](const QString& id) { if (at) at->go(QStringLiteral("/profiles/profile-details/") + id); });
}

// An outbound's details over the window's dialogs.
QCoro::Task<> openProxyInfo(std::shared_ptr<ui::DialogNotifier> dialogs, tcore::OutboundInfo info) {
    auto showing = showProxyInfo(*dialogs, std::move(info));
    co_await showing;
}

// Shows an outbound's details while the dialogs are kept.
QCoro::Task<> showProxyInfoKept(std::shared_ptr<ui::DialogNotifier> dialogs, tcore::OutboundInfo info) {
    auto shown = showProxyInfo(*dialogs, std::move(info));
    co_await shown;
}

// Where the home page's actions lead.
HomePage::Navigation homeNavigation(state::Container& container, QPointer<ui::Router> at) {
    state::Container* c = &container;
    HomePage::Navigation nav;
    nav.goSettings = [at] { if (at) at->go(QStringLiteral("/settings")); };
    nav.goProfiles = [at] { if (at) at->goNamed(QStringLiteral("profiles")); };
    nav.openProxies = [at] { if (at) at->goNamed(QStringLiteral("proxies")); };
    nav.showProxyInfo = [c](const tcore::OutboundInfo& info) {
        startDetached(showProxyInfoKept(c->read(ui::dialogNotifierProvider), info));
    };
    return nav;
}

}  // namespace

QWidget* App::makePage(ui::Router& router, const RouteDef& route, const QHash<QString, QString>& params, int depth) {
    if (route.page.isEmpty()) {
        auto* empty = new QWidget();
        empty->setObjectName(QStringLiteral("loadingSurface"));
        empty->setProperty("role", QStringLiteral("page"));
        empty->setAttribute(Qt::WA_StyledBackground);
        return empty;
    }
    QPointer<ui::Router> at(&router);
    std::function<void()> back;
    if (depth > 0) back = [at] { if (at) at->pop(); };
    if (route.name == u"profileDetails") return new ProfileDetailsPage(_container, params.value(QStringLiteral("id")), back);
    if (route.name == u"logs") return new LogsPage(_container, back);
    if (route.name == u"intro") return new IntroPage(_container);
    if (route.name == u"about") return new AboutPage(_container, back);
    if (route.name == u"profiles") return new ProfilesPage(_container, profilesNavigation(_container, at));
    if (route.name == u"proxies") {
        state::Container* c = &_container;
        return new ProxiesOverviewPage(
            _container, [c](const tcore::OutboundInfo& info) { startDetached(openProxyInfo(c->read(ui::dialogNotifierProvider), info)); },
            back);
    }
    if (route.name == u"home") return new HomePage(_container, homeNavigation(_container, at));
    if (route.name == u"settings") {
        SettingsPage::Navigation nav;
        nav.goNamed = [at](const QString& name) { if (at) at->goNamed(name); };
        nav.go = [at](const QString& location) { if (at) at->go(location); };
        return new SettingsPage(_container, std::move(nav));
    }
    if (route.name == u"chainOptions") return new ChainOptionsPage(_container, back);
    if (QWidget* page = makeSettingsSectionPage(_container, route, back)) return page;
    QString titleKey = route.titleKey;
    if (route.name == u"genericList")
        titleKey = QStringLiteral("pages.settings.routing.routeRule.rule.tileTitle.") + params.value(QStringLiteral("ruleEnum"));
    auto* page = new ui::PlaceholderPage(route.page, QString(), back);
    if (auto* title = page->findChild<QWidget*>(QStringLiteral("title"))) {
        title->setProperty("textKey", titleKey);
        title->setProperty("textFallback", _texts ? ui::textAt(*_texts, route.titleKey, route.page) : route.page);
    }
    std::vector<ui::PlaceholderPage::Link> links;
    const auto& config = _routerState->config();
    for (const QString& name : linksOf(route.name)) {
        const RouteDef* target = config.routeNamed(name);
        if (!target) continue;
        QHash<QString, QString> targetParams;
        QString key = target->titleKey;
        if (name == u"rule") {
            targetParams.insert(QStringLiteral("orderId"), QStringLiteral("new"));
            key = QStringLiteral("pages.settings.routing.routeRule.create");
        }
        const QString location = fillPath(target->path, targetParams);
        links.push_back({QStringLiteral("link.") + name, QString(), [at, location] { if (at) at->go(location); }});
        links.back().title = key;  // the key, replaced by its text below
    }
    page->setLinks(links);
    for (const auto& link : links)
        if (auto* tile = page->findChild<QWidget*>(link.objectName)) tile->setProperty("textKey", link.title);
    if (_texts) ui::retranslateTree(page, *_texts);
    return page;
}

void App::retranslate() {
    if (!_texts) return;
    _theme = AppTheme::of(_theme.mode, _texts->locale());
    _router->frame()->retranslate(*_texts);
    ui::retranslateTree(this, *_texts);
}

void App::applyTheme(bool animate) {
    const AppThemeMode mode = _container.read(themePreferencesProvider);
    const AppLocale locale = _container.read(localePreferencesProvider);
    _theme = AppTheme::of(mode, locale);
    const bool dark = mode == AppThemeMode::dark || mode == AppThemeMode::black ||
                      (mode == AppThemeMode::system && DesktopAppearance::dark());
    ui::ColorScheme target = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
    if (mode == AppThemeMode::black) target = target.withBlackPage();
    if (_themeAnimation) _themeAnimation->stop();
    const int ms = ui::Animations::ms(ui::kThemeChange);
    if (!animate || !_hasScheme || ms == 0) {
        setScheme(target);
        return;
    }
    const ui::ColorScheme from = _scheme;
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, from, target](const QVariant& t) { setScheme(from.lerp(target, t.toDouble())); });
    connect(animation, &QVariantAnimation::finished, this, [this, target] { setScheme(target); });
    _themeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void App::setScheme(const ui::ColorScheme& scheme) {
    _scheme = scheme;
    _hasScheme = true;
    setPalette(ui::palette(scheme));
    // Widgets under a stylesheet start from the application's palette, not their parent's: the
    // parts the stylesheet does not reach (check boxes, icons drawn from the palette) follow it.
    if (!_applicationPalette) _applicationPalette = QApplication::palette();
    QApplication::setPalette(ui::palette(scheme));
    setStyleSheet(ui::styleSheet(scheme, _theme.fontFamily));
    _router->frame()->setScheme(scheme);
}

void App::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure();
}

void App::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    measure();
    followForeground();
}

void App::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    followForeground();
}

bool App::event(QEvent* event) {
    // The desktop's theme changed (never sent for the palette this view sets itself): "system"
    // follows the desktop's brightness, and only a change of it restyles the app.
    if (event->type() == QEvent::ThemeChange && _hasScheme) {
        const bool wasDark = DesktopAppearance::dark();
        DesktopAppearance::refresh();
        if (DesktopAppearance::dark() != wasDark && _container.read(themePreferencesProvider) == AppThemeMode::system)
            applyTheme(true);
    }
    if (event->type() == QEvent::WindowStateChange) followForeground();
    if (event->type() == QEvent::LayoutDirectionChange && _texts) {
        // Back arrows point the other way.
        retranslate();
    }
    return QWidget::event(event);
}

void App::measure() {
    const Breakpoints now = breakpointOfWidth(double(width()));
    if (_measured == now) return;
    _measured = now;
    // After this frame: the routes depend on it.
    QTimer::singleShot(0, this, [this, now] {
        if (_measured == now) _container.notifier(activeBreakpointNotifierProvider)->update(now);
    });
}

}  // namespace zarvo
