/*
 * Builds the table of routes for a window class and profile state, and resolves locations against
 * it. Matching compares a path with the patterns segment by segment, then follows parent names up
 * to the branch root; filling a pattern goes the other way and writes the captured parameters
 * back. A match points into the vectors of the configuration it came from, so that configuration
 * must outlive it and stay unchanged.
 */
#include "core/router/route_table.h"

namespace zarvo {

// The comparison of whole configurations rests on this one through their vectors. A field added to
// `RouteDef` must be added here too, or tables that differ only in it count as equal.
bool operator==(const RouteDef& a, const RouteDef& b) {
    return a.name == b.name && a.path == b.path && a.page == b.page && a.titleKey == b.titleKey &&
           a.transition == b.transition && a.parent == b.parent && a.popGuarded == b.popGuarded;
}
bool operator==(const BranchDef& a, const BranchDef& b) { return a.name == b.name && a.routes == b.routes; }

namespace {

using T = PageTransition;

// Leaves `popGuarded` false; a route that needs it sets it afterwards.
RouteDef route(QString name, QString path, QString page, QString titleKey, T transition, QString parent = {}) {
    return RouteDef{std::move(name), std::move(path), std::move(page), std::move(titleKey), transition, std::move(parent)};
}

const QString kRuleTitle = QStringLiteral("pages.settings.routing.routeRule.rule.title");

}  // namespace

// Uses the same name and path for `home` as the full table, so `/home` resolves in both, though
// here as a top-level route with branch -1.
RoutingConfig RoutingConfig::loadingConfig() {
    RoutingConfig c;
    c.loading = true;
    c.topLevel.push_back(route(QStringLiteral("home"), QStringLiteral("/home"), QString(), QString(), T::none));
    return c;
}

RoutingConfig RoutingConfig::of(bool isMobile, bool hasAnyProfile) {
    // The mobile table has no profiles branch, so the flag is cleared before it is stored;
    // otherwise two mobile tables with the same routes could compare as different.
    if (isMobile) hasAnyProfile = false;
    RoutingConfig c;
    c.isMobile = isMobile;
    c.hasAnyProfile = hasAnyProfile;

    BranchDef home{QStringLiteral("home"), {}};
    home.routes.push_back(route("home", "/home", "HomePage", "pages.home.title", T::none));
    home.routes.push_back(route("proxies", "/home/proxies", "ProxiesOverviewPage", "pages.proxies.title", T::fade, "home"));
    // The details route keeps one name but changes path and parent with the layout: under `home`
    // on mobile, under `profiles` otherwise. Without mobile and without a profile it does not
    // exist, and `routeNamed` gives null for it.
    if (isMobile)
        home.routes.push_back(route("profileDetails", "/home/profile-details/:id", "ProfileDetailsPage",
                                    "pages.profileDetails.title", T::fade, "home"));
    // The order of these pushes fixes the branch indexes, and `getNameOfBranch` repeats it. With
    // profiles off mobile, settings is branch 2; in the other cases it is branch 1.
    c.branches.push_back(home);

    if (!isMobile && hasAnyProfile) {
        BranchDef profiles{QStringLiteral("profiles"), {}};
        profiles.routes.push_back(route("profiles", "/profiles", "ProfilesPage", "pages.profiles.title", T::none));
        profiles.routes.push_back(route("profileDetails", "/profiles/profile-details/:id", "ProfileDetailsPage",
                                        "pages.profileDetails.title", T::fade, "profiles"));
        c.branches.push_back(profiles);
    }

    BranchDef settings{QStringLiteral("settings"), {}};
    RouteDef root = route("settings", "/settings", "SettingsPage", "pages.settings.title", T::none);
    root.popGuarded = true;
    settings.routes.push_back(root);
    settings.routes.push_back(route("general", "/settings/general", "GeneralPage", "pages.settings.general.title", T::slide, "settings"));
    settings.routes.push_back(route("routingOptions", "/settings/routing-options", "RoutingOptionsPage",
                                    "pages.settings.routing.title", T::slide, "settings"));
    settings.routes.push_back(route("rule", "/settings/routing-options/rule/:orderId", "RulePage", kRuleTitle, T::slide,
                                    "routingOptions"));
    settings.routes.push_back(route("genericList", "/settings/routing-options/rule/:orderId/generic-list/:ruleEnum",
                                    "GenericListPage", kRuleTitle, T::slide, "rule"));
    settings.routes.push_back(route("perAppProxy", "/settings/routing-options/per-app-proxy", "PerAppProxyPage",
                                    "pages.settings.routing.generalOptions.perAppProxy.title", T::slide, "routingOptions"));
    settings.routes.push_back(route("dnsOptions", "/settings/dns-options", "DnsOptionsPage", "pages.settings.dns.title", T::slide, "settings"));
    settings.routes.push_back(route("inboundOptions", "/settings/inbound-options", "InboundOptionsPage",
                                    "pages.settings.inbound.title", T::slide, "settings"));
    settings.routes.push_back(route("tlsTricks", "/settings/tls-tricks", "TlsTricksPage", "pages.settings.tlsTricks.title", T::slide, "settings"));
    settings.routes.push_back(route("chainOptions", "/settings/chain-options", "ChainOptionsPage", "pages.settings.chain.title", T::slide, "settings"));
    if (isMobile) {
        settings.routes.push_back(route("logs", "/settings/logs", "LogsPage", "pages.logs.title", T::slide, "settings"));
        settings.routes.push_back(route("about", "/settings/about", "AboutPage", "pages.about.title", T::slide, "settings"));
    }
    c.branches.push_back(settings);

    if (!isMobile) {
        c.branches.push_back(BranchDef{QStringLiteral("logs"), {route("logs", "/logs", "LogsPage", "pages.logs.title", T::none)}});
        c.branches.push_back(BranchDef{QStringLiteral("about"), {route("about", "/about", "AboutPage", "pages.about.title", T::none)}});
    }
    c.topLevel.push_back(route("intro", "/intro", "IntroPage", "intro.banner", T::none));
    return c;
}

// The pointer refers to an element of this configuration and is null for an unknown name. Branch
// routes are searched before top-level ones.
const RouteDef* RoutingConfig::routeNamed(const QString& name) const {
    for (const auto& b : branches)
        for (const auto& r : b.routes)
            if (r.name == name) return &r;
    for (const auto& r : topLevel)
        if (r.name == name) return &r;
    return nullptr;
}

std::optional<int> RoutingConfig::branchIndex(const QString& name) const {
    for (std::size_t i = 0; i < branches.size(); ++i)
        if (branches[i].name == name) return int(i);
    return std::nullopt;
}

// Works without a configuration, so it has to follow the branch order of `of`. For index 1 it
// gives `profiles` only off mobile with a profile, else `settings`; a negative index gives an
// empty name.
QString getNameOfBranch(bool isMobile, bool hasAnyProfile, int index) {
    QStringList names{QStringLiteral("home")};
    if (!isMobile && hasAnyProfile) names << QStringLiteral("profiles");
    names << QStringLiteral("settings");
    if (!isMobile) names << QStringLiteral("logs") << QStringLiteral("about");
    return index >= 0 && index < names.size() ? names[index] : QString();
}

namespace {

// Empty parts are skipped, so `/settings/` and `/settings` give the same segments.
QStringList segments(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

std::optional<QHash<QString, QString>> matchPattern(const QString& pattern, const QStringList& parts) {
    const QStringList want = segments(pattern);
    // Equal counts are required, so a pattern never matches a mere prefix of a longer path.
    if (want.size() != parts.size()) return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            params.insert(want[i].mid(1), parts[i]);
        } else if (want[i] != parts[i]) {
            return std::nullopt;
        }
    }
    // A match without parameters returns an empty map, which differs from the missing value of a
    // failed match.
    return params;
}

}  // namespace

std::optional<RouteMatch> matchLocation(const RoutingConfig& config, const QUrl& location) {
    const QStringList parts = segments(location.path());
    auto chainOf = [](const BranchDef& b, const RouteDef& r) {
        std::vector<const RouteDef*> chain{&r};
        // Grows the chain at its front until a route has no parent. For `genericList` it becomes
        // `rule`, `genericList`, then `routingOptions` and finally `settings` in front. Parents
        // must not form a circle, or the loop would not end.
        while (!chain.front()->parent.isEmpty()) {
            const RouteDef* parent = nullptr;
            for (const auto& candidate : b.routes)
                if (candidate.name == chain.front()->parent) parent = &candidate;
            // A parent that is not in the same branch ends the chain here instead of failing the
            // match.
            if (!parent) break;
            chain.insert(chain.begin(), parent);
        }
        return chain;
    };
    for (std::size_t bi = 0; bi < config.branches.size(); ++bi) {
        const auto& b = config.branches[bi];
        // The first matching pattern wins, so a literal route must stand before a parameter route
        // of the same length that would also accept it.
        for (const auto& r : b.routes) {
            if (auto params = matchPattern(r.path, parts)) return RouteMatch{int(bi), chainOf(b, r), *params, location};
        }
    }
    for (const auto& r : config.topLevel)
        if (auto params = matchPattern(r.path, parts)) return RouteMatch{-1, {&r}, *params, location};
    return std::nullopt;
}

QString fillPath(const QString& pattern, const QHash<QString, QString>& params) {
    QStringList out;
    // A missing parameter becomes an empty segment: the `rule` pattern without `orderId` gives
    // `/settings/routing-options/rule/`, which no longer matches that pattern.
    for (const QString& seg : segments(pattern))
        out << (seg.startsWith(QLatin1Char(':')) ? params.value(seg.mid(1)) : seg);
    return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

QStringList RouteMatch::chainLocations() const {
    QStringList out;
    // Each pattern takes only the parameters it names, so the parameters of the matched route
    // serve its ancestors as well.
    for (const RouteDef* r : chain) out << fillPath(r->path, params);
    // Only the last entry gets the query: `/settings/general?x=1` gives `/settings` and
    // `/settings/general?x=1`.
    if (location.hasQuery() && !out.isEmpty()) out.back() += QLatin1Char('?') + location.query(QUrl::FullyEncoded);
    return out;
}

}  // namespace zarvo
