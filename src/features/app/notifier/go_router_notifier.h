#pragma once

#include "core/router/redirect.h"
#include "core/router/router_delegate.h"
#include "core/state/container.h"
#include "core/state/providers.h"

#include <functional>
#include <memory>

namespace zarvo {

// The routes for the current window-size class and profiles: the loading routes until the class
// is known; `hasAnyProfile` is read only when the class is not mobile (still loading: none).
extern const state::Provider<RoutingConfig> routingConfigNotifierProvider;

// The router's state: the current routes, the pending link and the refresh signal (a new link, a
// change of the intro flag), and the redirect over them.
class GoRouterNotifer final : public RouterDelegate {
    Q_OBJECT
public:
    struct Deps {
        std::function<bool()> introCompleted;
        std::function<bool()> hasAnyProfile;
        // Opens the add-profile sheet for a link (asks for confirmation first).
        std::function<void(const QString&)> openAddProfile;
        std::shared_ptr<RuleExitHook> ruleExitHook;
    };

    explicit GoRouterNotifer(Deps deps, QObject* parent = nullptr);

    const RoutingConfig& config() const override { return _config; }
    std::optional<QString> redirect(const QUrl& location) override;
    void leavingRoute(const RouteDef& route, const QHash<QString, QString>& params) override;

    // A new routing configuration; the router swaps it in without being rebuilt.
    void setConfig(RoutingConfig config);
    // A link was received: it becomes the pending link and the redirect runs.
    void receiveLink(const QString& link);
    // The intro flag changed: the redirect runs again.
    void introChanged() { emit refreshRequested(); }
    const QString& pendingLink() const { return _pendingLink; }

private:
    Deps _deps;
    RoutingConfig _config = RoutingConfig::loadingConfig();
    QString _pendingLink;
};

// Lives as long as the app: it follows the routes, the incoming links and the intro flag.
extern const state::Provider<std::shared_ptr<GoRouterNotifer>> goRouterNotiferProvider;
// The add-profile sheet opener; until that view exists the link is logged.
extern const state::Provider<std::function<void(const QString&)>> addProfileOpenerProvider;
// The rule editor's exit hook: leaving an edited stored rule saves it (`RuleEditorExitHook`).
extern const state::Provider<std::shared_ptr<RuleExitHook>> ruleExitHookProvider;

}  // namespace zarvo
