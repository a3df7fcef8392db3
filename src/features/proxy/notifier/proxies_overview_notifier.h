#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"
#include "core/state/providers.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/model/outbound_group_change.h"
#include "features/proxy/model/ordered_outbound_group.h"
#include "features/proxy/model/proxies_sort.h"

#include "v2/tcore/core.pb.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

namespace zarvo {

// "proxies_sort_mode": the order of the proxies page by its name; default `delay`.
extern const PreferenceProvider<ProxiesSort, QString> proxiesSortModePreference;

// The chosen order of the proxies page, kept for the app's life and across restarts.
class ProxiesSortNotifier final : public state::Notifier<ProxiesSort>, private log::AppLogger<ProxiesSortNotifier> {
public:
    ProxiesSort build(state::Ref& ref) override;
    // Shows the new order at once, then stores it.
    void update(ProxiesSort sort);
};

extern const state::NotifierProvider<ProxiesSortNotifier> proxiesSortNotifierProvider;

// The outbound group of the running configuration in the page's order, for the proxies page (none,
// a null pointer, when the core reports no group). It follows the group every reader shares
// (`outboundGroupProvider`) and shows it through an order: a group is shared, never copied, as it
// may hold tens of thousands of outbounds. While the connection is not connected the state is the
// error `ServiceNotRunning` and nothing is followed; a failure of the core's stream becomes an
// error of the state until the next group. Released 15 s after its last observer.
//
// A group of `kOrderedOnWorkerFrom` outbounds or more is ordered on a worker and published when
// the worker is done, with how it differs from the group held before it (`change`), worked out on
// the worker too; values that arrive meanwhile wait, and only the newest of them is kept, so the
// state never goes back to an older group.
class ProxiesOverviewNotifier final : public state::Notifier<state::AsyncValue<std::shared_ptr<const OrderedOutboundGroup>>>,
                                      private log::AppLogger<ProxiesOverviewNotifier> {
public:
    using Shown = std::shared_ptr<const OrderedOutboundGroup>;
    using State = state::AsyncValue<Shown>;
    static constexpr std::chrono::seconds kKeepAlive{15};
    static constexpr int kOrderedOnWorkerFrom = 2'000;

    State build(state::Ref& ref) override;

    // Asks the core to use the outbound in the group and, once it has, shows it selected without
    // waiting for the core's next group (in the group on its way, when one is being ordered). Does
    // nothing while no group is held; a failure changes nothing and is given back.
    QCoro::Task<ProxyResult<void>> changeProxy(QString groupTag, QString outboundTag);
    // Asks the core to measure the delays of the group "select"; only while the state is data.
    // New delays arrive through the group stream.
    QCoro::Task<ProxyResult<void>> urlTest();

    // How the group held now differs from the group held before it, when a worker worked it out
    // with the group (none otherwise): the grid applies it instead of comparing the groups.
    const OutboundGroupChange* change() const { return _change.get(); }

private:
    using Group = std::shared_ptr<const tcore::OutboundGroup>;
    using Received = ProxyResult<Group>;
    // A group ordered on a worker and its change from the group held when the work began.
    struct Made {
        Shown group;
        std::shared_ptr<const OutboundGroupChange> change;
    };
    void receive(Received group);
    void take(Received group);
    void publish(State next, std::shared_ptr<const OutboundGroupChange> change = nullptr);
    // Orders `group` on a worker and publishes it, in turn with the values received, with its
    // change from the group held now.
    void orderOnWorker(Group group);
    void markSelected(const QString& outboundTag);

    ProxiesSort _sort = ProxiesSort::delay;
    std::optional<State> _firstValue;
    bool _building = false;
    bool _built = false;
    bool _hasState = false;
    // The subscription a worker's group belongs to (a new one drops what the old one sent).
    std::uint64_t _subscription = 0;
    bool _ordering = false;
    std::optional<Received> _waiting;
    // A selection made while a group was on its way, to show in the newest group.
    std::optional<QString> _markAfter;
    std::shared_ptr<const OutboundGroupChange> _change;
    // Lets a worker's result find out whether the holder is still there.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

extern const state::NotifierProvider<ProxiesOverviewNotifier> proxiesOverviewNotifierProvider;

}  // namespace zarvo
