#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace zarvo {

enum class TransitionType { slide, fade };
// How a page comes in: the toolkit's default, or one of the custom transitions.
enum class PageTransition { none, slide, fade };

// One route: a full path pattern ("/settings/routing-options/rule/:orderId"), its name, the page it
// shows (the view's class name), the key of its title in the text tree, and its transition.
struct RouteDef {
    QString name;
    QString path;
    QString page;
    QString titleKey;
    PageTransition transition = PageTransition::none;
    // The parent route's name inside the branch (empty for a branch root or a top-level route).
    QString parent;
    // The settings root: it cannot be popped; popping it goes home.
    bool popGuarded = false;
};

// One branch of the shell: its name and its routes, the root first.
struct BranchDef {
    QString name;
    std::vector<RouteDef> routes;
};

// The routes of the router: the branches of the shell and the top-level routes beside it.
struct RoutingConfig {
    bool loading = false;
    bool isMobile = false;
    bool hasAnyProfile = false;
    std::vector<BranchDef> branches;
    std::vector<RouteDef> topLevel;
    int redirectLimit = 5;

    // The loading configuration: "/home" on an empty surface, no redirect.
    static RoutingConfig loadingConfig();
    // The full tree for a window-size class and whether any profile exists.
    static RoutingConfig of(bool isMobile, bool hasAnyProfile);

    const RouteDef* routeNamed(const QString& name) const;
    std::optional<int> branchIndex(const QString& name) const;
    bool operator==(const RoutingConfig&) const = default;
};

bool operator==(const RouteDef&, const RouteDef&);
bool operator==(const BranchDef&, const BranchDef&);

// The branch at `index` ("home", "profiles", ...); empty past the end.
QString getNameOfBranch(bool isMobile, bool hasAnyProfile, int index);

// A location resolved against the routes: the chain of routes from the branch root to the matched
// one (one entry for a top-level route), the path parameters and the query.
struct RouteMatch {
    int branch = -1;  // -1: a top-level route
    std::vector<const RouteDef*> chain;
    QHash<QString, QString> params;
    QUrl location;

    const RouteDef& route() const { return *chain.back(); }
    // The location of each entry of the chain (the last one with the location's query).
    QStringList chainLocations() const;
};

// Resolves a location's path; none when no route matches.
std::optional<RouteMatch> matchLocation(const RoutingConfig& config, const QUrl& location);

// Fills a route's pattern with parameters ("/settings/routing-options/rule/:orderId" + orderId=3).
QString fillPath(const QString& pattern, const QHash<QString, QString>& params);

}  // namespace zarvo
