/*
 * Wraps a child widget and turns two watched values into the foreign-VPN sheet: a refused connect
 * opens it with the preflight reason, a takeover with the revoked one. The callbacks only queue
 * the work, and the sheet then runs as a detached task. Since one sheet shows at a time, an event
 * that comes while it is open adds nothing to the screen.
 */
#include "features/tolvane/widget/zarvo_vpn_guard_listener.h"

#include "core/model/foreign_vpn.h"
#include "core/state/view_subscription.h"
#include "features/connection/notifier/connection_services.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "features/tolvane/widget/zarvo_vpn_guard_sheet.h"
#include "utils/detached_task.h"

#include <QTimer>
#include <QVBoxLayout>

namespace zarvo {

ZarvoVpnGuardListener::ZarvoVpnGuardListener(state::Container& container, QWidget* child, QWidget* parent)
    : QWidget(parent), _child(child) {
    setObjectName(QStringLiteral("zarvoVpnGuardListener"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (child) box->addWidget(child);

    // Taken up on the next turn, never while the signal is being published.
    state::observe(this, container, zarvoForeignVpnSignalProvider,
                   [this, &container](const auto&, const std::optional<ZarvoForeignVpnBlock>& block) {
                       if (!block) return;
                       // The block is copied because the reference need not outlast this callback.
                       // With `this` as the timer's context, the call is dropped if the widget
                       // dies first.
                       QTimer::singleShot(0, this, [&container, block = *block] {
                           container.notifier(zarvoForeignVpnSignalProvider)->clear();
                           startDetached(showForeignVpnSheet(container, block.info, ZarvoGuardReason::preflight));
                       });
                   });
    state::observe(this, container, zarvoRevokedEventsProvider,
                   [this, &container](const auto&, const state::AsyncValue<QVariantMap>& event) {
                       // Loading and error values count as no event, and so does a map whose
                       // `event` is not `revoked`.
                       const QVariantMap* data = event.isData() ? event.valueOrNull() : nullptr;
                       if (!data || data->value(QStringLiteral("event")) != QStringLiteral("revoked")) return;
                       QTimer::singleShot(0, this, [&container, map = *data] {
                           startDetached(showForeignVpnSheet(container, ZarvoForeignVpnInfo::fromMap(map),
                                                             ZarvoGuardReason::revoked));
                       });
                   });
}

}  // namespace zarvo
