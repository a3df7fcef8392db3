#include "features/proxy/notifier/proxies_overview_notifier.h"

#include "core/preferences/preference_conversions.h"
#include "features/connection/notifier/service_running.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/outbound_group_provider.h"
#include "features/proxy/notifier/proxy_haptics.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace zarvo {

const PreferenceProvider<ProxiesSort, QString> proxiesSortModePreference =
    PreferencesNotifier<ProxiesSort, QString>::create(QStringLiteral("proxies_sort_mode"), ProxiesSort::delay,
                                                      storedByName<ProxiesSort>());

ProxiesSort ProxiesSortNotifier::build(state::Ref& ref) {
    const ProxiesSort sort = ref.read(proxiesSortModePreference);
    logger().info(QStringLiteral("sort proxies by: [%1]").arg(EnumInfo<ProxiesSort>::name(sort)));
    return sort;
}

void ProxiesSortNotifier::update(ProxiesSort sort) {
    setState(sort);
    ref().container().notifier(proxiesSortModePreference)->update(sort);
}

const state::NotifierProvider<ProxiesSortNotifier> proxiesSortNotifierProvider(QStringLiteral("proxiesSortNotifierProvider"),
                                                                               state::Lifetime::keepAlive);

ProxiesOverviewNotifier::State ProxiesOverviewNotifier::build(state::Ref& ref) {
    ref.disposeDelay(kKeepAlive);
    // What a worker still orders for the previous subscription is dropped.
    ++_subscription;
    _ordering = false;
    _waiting.reset();
    _markAfter.reset();
    _change.reset();
    // A rebuild keeps the group shown before in its loading or error state.
    const bool rebuilt = std::exchange(_built, true);
    const auto kept = [&](State next) { return rebuilt ? std::move(next).withPrevious(state()) : next; };
    if (!ref.watch(serviceRunningProvider)) return kept(State::error(proxyAsyncError(ProxyFailure::serviceNotRunning())));

    _sort = ref.watch(proxiesSortNotifierProvider);
    _firstValue.reset();
    // The first build has no state yet when the shared group comes at once.
    _hasState = rebuilt;
    _building = true;
    // The group every reader shares: the one held now comes at once.
    ref.listen(
        outboundGroupProvider,
        [this](const auto&, const state::AsyncValue<Group>& next) {
            if (next.isData()) {
                receive(Received(*next.valueOrNull()));
            } else if (const auto* error = next.errorOrNull()) {
                receive(std::unexpected(proxyFailureOf(*error).value_or(ProxyFailure::unexpected(ErrorObject(*error)))));
            }
        },
        true);
    _building = false;
    _hasState = true;
    auto first = std::exchange(_firstValue, std::nullopt);
    return kept(first ? std::move(*first) : State::loading());
}

void ProxiesOverviewNotifier::receive(Received group) {
    // In the order of arrival: behind a group on the worker, only the newest value waits.
    if (_ordering) {
        _waiting = std::move(group);
        return;
    }
    take(std::move(group));
}

void ProxiesOverviewNotifier::take(Received group) {
    if (!group) {
        // The end of the connection is this holder's own rebuild's business.
        if (!group.error().isExpected()) logger().warning(QStringLiteral("error receiving proxies"), group.error());
        publish(State::error(proxyAsyncError(group.error())));
        return;
    }
    if (!*group) {
        publish(State::data(nullptr));
        return;
    }
    if ((*group)->items_size() < kOrderedOnWorkerFrom) {
        publish(State::data(std::make_shared<const OrderedOutboundGroup>(std::move(*group), _sort)));
        return;
    }
    orderOnWorker(std::move(*group));
}

void ProxiesOverviewNotifier::orderOnWorker(Group group) {
    _ordering = true;
    // The group held now: what the grid shows when the new one comes.
    const auto* heldNow = _hasState ? state().valueOrNull() : nullptr;
    Shown held = heldNow ? *heldNow : nullptr;
    QThreadPool::globalInstance()->start([group = std::move(group), sort = _sort, held = std::move(held),
                                          alive = std::weak_ptr<int>(_alive), subscription = _subscription, self = this]() mutable {
        Made made{std::make_shared<const OrderedOutboundGroup>(std::move(group), sort), nullptr};
        if (held) made.change = std::make_shared<const OutboundGroupChange>(outboundGroupChange(held, made.group));
        held.reset();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [made = std::move(made), alive, subscription, self]() mutable {
            // A group of an older subscription, or for a holder that is gone, is dropped.
            if (!alive.lock() || subscription != self->_subscription || !self->mounted()) return;
            self->_ordering = false;
            self->publish(State::data(std::move(made.group)), std::move(made.change));
            if (auto next = std::exchange(self->_waiting, std::nullopt)) self->receive(std::move(*next));
            // A selection made meanwhile shows in the newest group, once no other is on its way.
            if (!self->_ordering)
                if (auto tag = std::exchange(self->_markAfter, std::nullopt)) self->markSelected(*tag);
        });
    });
}

void ProxiesOverviewNotifier::publish(State next, std::shared_ptr<const OutboundGroupChange> change) {
    if (_building) {
        _firstValue = std::move(next);
        return;
    }
    // An error keeps the group held, and what changed into it.
    if (next.isData()) _change = std::move(change);
    setState(next.isData() ? std::move(next) : std::move(next).withPrevious(state()));
}

QCoro::Task<ProxyResult<void>> ProxiesOverviewNotifier::changeProxy(QString groupTag, QString outboundTag) {
    logger().debug(QStringLiteral("changing proxy, group: [%1] - outbound: [%2]").arg(groupTag, outboundTag));
    const auto* held = state().valueOrNull();
    if (!held || !*held) co_return ProxyResult<void>{};
    const auto haptics = ref().read(proxyHapticsProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    const auto log = logger();
    auto tap = haptics->lightImpact();
    co_await tap;
    auto selecting = repository->selectProxy(groupTag, outboundTag);
    auto outcome = co_await selecting;
    if (!outcome) {
        log.warning(QStringLiteral("error selecting outbound"), outcome.error());
        co_return outcome;
    }
    // The holder may have gone while the core answered.
    if (mounted()) markSelected(outboundTag);
    co_return outcome;
}

void ProxiesOverviewNotifier::markSelected(const QString& outboundTag) {
    // While a group is being ordered, the selection is shown in the group it brings.
    if (_ordering) {
        _markAfter = outboundTag;
        return;
    }
    // The group held now: a newer group that arrived while the core answered is not replaced by
    // an older one.
    const auto* held = state().valueOrNull();
    if (!held || !*held) return;
    const auto& shown = **held;
    const std::string tag = outboundTag.toStdString();
    const int found = shown.positionOf(tag);
    if (found < 0) return;
    // The same group in the same order: only the tiles of the outbound selected before and of the
    // new one look different.
    auto marked = shown.withSelected(tag);
    auto change = std::make_shared<OutboundGroupChange>();
    change->kind = OutboundGroupChange::Kind::restyled;
    change->from = *held;
    change->to = marked;
    for (const int position : {shown.positionOf(shown.selected()), found})
        if (position >= 0 && !sameLook(shown.item(position), shown.selected(), marked->item(position), marked->selected()))
            change->changed.push_back(position);
    std::sort(change->changed.begin(), change->changed.end());
    change->changed.erase(std::unique(change->changed.begin(), change->changed.end()), change->changed.end());
    publish(State::data(std::move(marked)), std::move(change));
}

QCoro::Task<ProxyResult<void>> ProxiesOverviewNotifier::urlTest() {
    logger().debug(QStringLiteral("testing group: [select]"));
    if (!state().isData()) co_return ProxyResult<void>{};
    const auto haptics = ref().read(proxyHapticsProvider);
    const auto repository = ref().read(proxyRepositoryProvider);
    const auto log = logger();
    auto tap = haptics->lightImpact();
    co_await tap;
    auto testing = repository->urlTest(QStringLiteral("select"));
    auto outcome = co_await testing;
    if (!outcome) log.error(QStringLiteral("error testing group"), outcome.error());
    co_return outcome;
}

const state::NotifierProvider<ProxiesOverviewNotifier> proxiesOverviewNotifierProvider(
    QStringLiteral("proxiesOverviewNotifierProvider"), state::Lifetime::autoDispose);

}  // namespace zarvo
