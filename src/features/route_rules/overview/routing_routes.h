#pragma once

// The pages of the routing routes ("routingOptions", "rule", "genericList", "perAppProxy") for the
// app view's router.

#include "core/router/route_table.h"
#include "core/state/container.h"

#include <QHash>
#include <QUrl>

class QWidget;

namespace zarvo {

namespace ui {
class Router;
}

// The page of `route` when it is one of the routing routes, else none. `depth` is its place in
// its branch (a page below the root gets a back button).
QWidget* makeRoutingPage(state::Container& container, ui::Router& router, const RouteDef& route,
                         const QHash<QString, QString>& params, const QUrl& location, int depth);

}  // namespace zarvo
