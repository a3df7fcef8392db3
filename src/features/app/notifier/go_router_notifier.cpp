/*
 * Supplies the router with its routes and decides its redirects. One provider derives the routes
 * from the window class and the profile flag, and the router's provider listens to it and passes
 * each new value to `setConfig`, which signals the router if something changed. Incoming links are
 * stored and followed by a refresh signal, and `redirect` then combines the stored link, the intro
 * flag and the profile flag into one decision.
 */
#include "features/app/notifier/go_router_notifier.h"

#include "core/logger/logger.h"
#include "core/preferences/preferences.h"
#include "core/router/app_links.h"
#include "core/state/entry_link.h"
#include "core/theme/breakpoint.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/route_rules/notifier/rule_notifier.h"

#include <QTimer>

namespace zarvo {

// The profile flag is watched only in the non-mobile branch, so on a mobile width a profile change
// does not rebuild the routes. With the class known as not mobile and the profiles still loading,
// the result is `of(false, false)`.
const state::Provider<RoutingConfig> routingConfigNotifierProvider(
    QStringLiteral("routingConfigNotifierProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const auto isMobile = ref.watch(isMobileBreakpointProvider);
        // This tests whether the class is known at all; the value itself is tested by `*isMobile`
        // below.
        if (!isMobile) return RoutingConfig::loadingConfig();
        bool hasAnyProfile = false;
        if (!*isMobile) {
            const auto& any = ref.watch(hasAnyProfileProvider);
            hasAnyProfile = any.hasValue() && any.requireValue();
        }
        return RoutingConfig::of(*isMobile, hasAnyProfile);
    });

GoRouterNotifer::GoRouterNotifer(Deps deps, QObject* parent) : RouterDelegate(parent), _deps(std::move(deps)) {}

void GoRouterNotifer::setConfig(RoutingConfig config) {
    if (config == _config) return;
    _config = std::move(config);
    emit configChanged();
}

void GoRouterNotifer::receiveLink(const QString& link) {
    // Stored before the signal, as a directly connected slot can call `redirect` before the emit
    // returns.
    _pendingLink = link;
    emit refreshRequested();
}

std::optional<QString> GoRouterNotifer::redirect(const QUrl& location) {
    // Leaves the pending link untouched, so a link that arrives during loading is still there for
    // a later redirect.
    if (_config.loading) return std::nullopt;
    RedirectInput in;
    in.location = location;
    in.pendingLink = &_pendingLink;
    in.introCompleted = _deps.introCompleted ? _deps.introCompleted() : true;
    in.hasAnyProfile = _deps.hasAnyProfile;
    // Copied out of `_deps` so that the queued call holds its own opener and does not touch this
    // object, which may be gone when the timer fires.
    auto open = _deps.openAddProfile;
    // After the current frame, as the sheet needs the page it opens over.
    in.openAddProfile = [open](const QString& link) {
        if (open) QTimer::singleShot(0, [open, link] { open(link); });
    };
    return redirectLocation(in);
}

void GoRouterNotifer::leavingRoute(const RouteDef& route, const QHash<QString, QString>& params) {
    if (route.name != u"rule" || !_deps.ruleExitHook) return;
    bool ok = false;
    // An id that is not a number, such as "new", or a missing one fails the conversion and the
    // hook is not called; "3" calls `leavingRule(3)`.
    const uint orderId = params.value(QStringLiteral("orderId")).toUInt(&ok);
    if (ok) _deps.ruleExitHook->leavingRule(orderId);
}

const state::Provider<std::function<void(const QString&)>> addProfileOpenerProvider(
    QStringLiteral("addProfileOpenerProvider"), state::Lifetime::keepAlive, [](state::Ref&) {
        return std::function<void(const QString&)>([](const QString& link) {
            const QUrl url(link);
            log::Logger(QStringLiteral("router"))
                .info(QStringLiteral("add profile from link: scheme [") + url.scheme() + QStringLiteral("] host [") + url.host() +
                      QLatin1Char(']'));
        });
    });

const state::Provider<std::shared_ptr<RuleExitHook>> ruleExitHookProvider(
    QStringLiteral("ruleExitHookProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> std::shared_ptr<RuleExitHook> { return std::make_shared<RuleEditorExitHook>(state::EntryLink(ref)); });

const state::Provider<std::shared_ptr<GoRouterNotifer>> goRouterNotiferProvider(
    QStringLiteral("goRouterNotiferProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        // The callbacks below run long after this builder has returned, so they read through the
        // link and check `alive()` first; once the entry is gone both answer false.
        const state::EntryLink link(ref);
        GoRouterNotifer::Deps deps;
        deps.introCompleted = [link] { return link.alive() && link.read(Preferences::introCompleted); };
        deps.hasAnyProfile = [link] {
            if (!link.alive()) return false;
            const auto& any = link.read(hasAnyProfileProvider);
            return any.hasValue() && any.requireValue();
        };
        deps.openAddProfile = ref.read(addProfileOpenerProvider);
        deps.ruleExitHook = ref.read(ruleExitHookProvider);
        auto router = std::make_shared<GoRouterNotifer>(std::move(deps));
        // Weak, so that the listeners do not keep the router alive themselves.
        std::weak_ptr<GoRouterNotifer> weak = router;
        ref.listen(routingConfigNotifierProvider, [weak](const auto&, const RoutingConfig& next) {
            if (auto r = weak.lock()) r->setConfig(next);
        }, true);
        // Every link, the same one again included (a value holder would drop a repeat), starting
        // with the one the app was started with.
        const auto links = ref.watch(appLinksSourceProvider);
        // Nothing is connected to the new router's signals yet, so this link simply waits as the
        // pending one until the first redirect.
        if (!links->latest().isEmpty()) router->receiveLink(links->latest());
        QObject::connect(links.get(), &AppLinks::linkReceived, router.get(), &GoRouterNotifer::receiveLink);
        ref.listen(Preferences::introCompleted, [weak](const auto&, const bool&) {
            if (auto r = weak.lock()) r->introChanged();
        }, false);
        return router;
    });

}  // namespace zarvo
