/*
 * Maps a route to its page widget, or to null when the route is not one of the four known here or
 * its field can't be edited as a list. The pages get their ways out as callbacks built here, so
 * the router itself isn't passed to them.
 */
#include "features/route_rules/overview/routing_routes.h"

#include "core/dialog/app_sheets.h"
#include "features/per_app_proxy/overview/per_app_proxy_page.h"
#include "features/route_rules/overview/generic_list_page.h"
#include "features/route_rules/overview/routing_options_page.h"
#include "features/route_rules/overview/rule_page.h"
#include "ui/router/router.h"
#include "utils/detached_task.h"

#include <QPointer>
#include <QUrlQuery>

namespace zarvo {

QWidget* makeRoutingPage(state::Container& container, ui::Router& router, const RouteDef& route,
                         const QHash<QString, QString>& params, const QUrl& location, int depth) {
    const bool routing = route.name == u"routingOptions";
    if (!routing && route.name != u"rule" && route.name != u"genericList" && route.name != u"perAppProxy") return nullptr;
    // The callbacks outlive this call and hold a guarded pointer, so a tap after the router is
    // gone does nothing.
    QPointer<ui::Router> at(&router);
    std::function<void()> back;
    // Stays empty at the root of a branch; the pages test it before they add a back button.
    if (depth > 0) back = [at] { if (at) at->pop(); };
    const auto goNamed = [at](const QString& name, const QHash<QString, QString>& to) {
        if (at) at->goNamed(name, to);
    };
    // Without the parameter this is none; only the rule and list pages use it.
    const RuleOrderId orderId = orderIdFromParam(params.value(QStringLiteral("orderId")));
    if (routing) {
        RoutingOptionsPage::Navigation nav;
        nav.goNamed = goNamed;
        nav.back = back;
        state::Container* c = &container;
        nav.showPredefinedRules = [c] {
            startDetached(showAppSheet(c, [](AppSheets& sheets) { return sheets.showPredefinedRules(); }));
        };
        // Tells a missing item from an empty one: without it there is no payload, while
        // `?routeRule=` gives an empty text. Percent codes are decoded, so a%3Db becomes a=b.
        const QUrlQuery query(location);
        std::optional<QString> payload;
        if (query.hasQueryItem(QStringLiteral("routeRule")))
            payload = query.queryItemValue(QStringLiteral("routeRule"), QUrl::FullyDecoded);
        return new RoutingOptionsPage(container, payload, std::move(nav));
    }
    if (route.name == u"perAppProxy") {
        state::Container* c = &container;
        PerAppProxyPage::Navigation nav;
        nav.back = back;
        nav.showAutoAppsSelection = [c](AppProxyMode mode) {
            startDetached(showAppSheet(c, [mode](AppSheets& sheets) { return sheets.showAutoAppsSelection(mode); }));
        };
        return new PerAppProxyPage(container, std::move(nav));
    }
    if (route.name == u"rule") return new RulePage(container, orderId, RuleEditorNavigation{goNamed, back});
    const auto field = ruleEnumFromParam(params.value(QStringLiteral("ruleEnum")));
    // A name that is no list field leaves nothing to edit: the app view's default page.
    if (!field || !isRuleListField(*field)) return nullptr;
    return new GenericListPage(container, orderId, *field, back);
}

}  // namespace zarvo
