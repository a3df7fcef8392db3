/*
 * Subscribes to the connection state machine and to the option applier with empty handlers: the
 * values are of no use here, the subscriptions alone keep both providers in use from the moment
 * the object is built.
 */
#include "features/connection/widget/connection_wrapper.h"

#include "core/state/view_subscription.h"
#include "features/connection/notifier/config_option_applier.h"
#include "features/connection/notifier/connection_notifier.h"

namespace zarvo {

ConnectionWrapper::ConnectionWrapper(state::Container& container, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("connectionWrapper"));
    state::observe(this, container, connectionNotifierProvider, [](const auto&, const auto&) {}, false);
    // Option changes reach a running core while the window lives.
    state::observe(this, container, configOptionApplierProvider, [](const auto&, const auto&) {}, false);
}

}  // namespace zarvo
