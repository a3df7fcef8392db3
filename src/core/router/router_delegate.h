#pragma once

#include "core/router/route_table.h"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace zarvo {

// What the router asks of the app: the current routes, the redirect, and what happens when a route
// is left. It tells the router when the routes change and when the redirect must run again.
class RouterDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual const RoutingConfig& config() const = 0;
    // The location to show instead of `location`, or none to stay.
    virtual std::optional<QString> redirect(const QUrl& location) = 0;
    // A route's page is being left (popped or replaced); leaving is always allowed.
    virtual void leavingRoute(const RouteDef& /*route*/, const QHash<QString, QString>& /*params*/) {}

signals:
    void configChanged();
    void refreshRequested();
};

// What leaving the rule editor does (saving an edited rule); the rule editor supplies it.
class RuleExitHook {
public:
    virtual ~RuleExitHook() = default;
    // Called with the order of the rule whose page is left.
    virtual void leavingRule(std::uint32_t orderId) = 0;
};

}  // namespace zarvo
