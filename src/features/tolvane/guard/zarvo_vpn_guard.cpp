/*
 * Finds network interfaces whose name looks like a VPN and that carry a usable address, and
 * reports them as the reason to hold back a start. The listing runs on a pool thread and races a
 * timer; its outcome returns through the main thread's event loop, where the waiting coroutine
 * takes it up. check takes one look, while preflightBlock takes two with a pause between them and
 * first uses up a pending skip. The providers at the end build one guard from the system's listing
 * and the container's scheduler.
 */
#include "features/tolvane/guard/zarvo_vpn_guard.h"

#include "core/state/async_value.h"
#include "core/state/one_shot.h"
#include "core/state/sleep.h"
#include "utils/with_timeout.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QThreadPool>

namespace zarvo {

namespace {

bool counts(const QHostAddress& address) {
    // A tunnel interface can exist with nothing but a link-local address while no VPN is
    // connected, so such an address alone is no sign of one.
    return !address.isLinkLocal() && !address.isLoopback() && !address.isMulticast();
}

// Hands `fill` to the main thread's event loop, from any thread.
void onMainThread(std::function<void()> fill) {
    // Queued even when called on the main thread, so fill runs later from the event loop and not
    // inside the call. The application object must exist by then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fill), Qt::QueuedConnection);
}

}  // namespace

InterfaceSource systemInterfaceSource() {
    return [] {
        QList<NetworkInterfaceEntry> entries;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            NetworkInterfaceEntry entry{iface.name(), {}};
            for (const QNetworkAddressEntry& address : iface.addressEntries()) entry.addresses.append(address.ip());
            entries.append(std::move(entry));
        }
        return entries;
    };
}

ZarvoVpnGuard::ZarvoVpnGuard(Deps deps) : _deps(std::move(deps)) {
    // After this the scheduler is not null, and the methods below use it without a test.
    if (!_deps.scheduler) _deps.scheduler = &state::Scheduler::system();
}

const QRegularExpression& ZarvoVpnGuard::vpnInterfacePattern() {
    // Compiled once, on first use. Only the start is anchored: "tun0" and "WG1" match, "my-tun"
    // does not.
    static const QRegularExpression pattern(
        QStringLiteral("^(utun|tun|tap|ppp|ipsec|wg|proton|nord|surfshark|expressvpn|Mullvad|OpenVPN|WireGuard|Tavrik|sing)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QStringList ZarvoVpnGuard::foreignIn(const QList<NetworkInterfaceEntry>& interfaces, const QStringList& own) {
    QStringList found;
    for (const auto& iface : interfaces) {
        if (own.contains(iface.name) || !vpnInterfacePattern().match(iface.name).hasMatch()) continue;
        for (const QHostAddress& address : iface.addresses) {
            if (!counts(address)) continue;
            found.append(iface.name + QStringLiteral(" (") + address.toString() + QLatin1Char(')'));
            // One address is enough, so an interface with both an IPv4 and an IPv6 address is
            // reported once, with the first that counts.
            break;
        }
    }
    return found;
}

QCoro::Task<QStringList> ZarvoVpnGuard::foreignInterfaces() {
    // The listing runs on a worker; whichever comes first, its result or the limit, fills the slot.
    state::OneShot<QList<NetworkInterfaceEntry>> listed;
    // The worker gets copies of the slot and the source, not the guard itself, because it is not
    // stopped at the limit and may still be running after this coroutine has moved on.
    QThreadPool::globalInstance()->start([listed, source = _deps.source] {
        try {
            auto entries = source();
            onMainThread([listed, entries = std::move(entries)] { listed.set(entries); });
        } catch (...) {
            // An exception must not leave a pool task, so it travels to the main thread and is
            // thrown again at the co_await below.
            onMainThread([listed, error = std::current_exception()] { listed.fail(error); });
        }
    });
    state::Scheduler* scheduler = _deps.scheduler;
    const auto limit = scheduler->schedule(
        kListLimit, [listed] { listed.fail(std::make_exception_ptr(TimeoutError(kListLimit))); });
    QStringList found;
    try {
        const QList<NetworkInterfaceEntry>& entries = co_await listed;
        found = foreignIn(entries, _deps.ownInterfaces);
    } catch (...) {
        _log.debug(QStringLiteral("foreignInterfaces failed: ") + state::exceptionText(std::current_exception()));
    }
    // Reached after a result and after an exception alike, so a quick listing does not leave its
    // timer pending for the rest of the 3000 ms.
    scheduler->cancel(limit);
    co_return found;
}

QCoro::Task<ZarvoForeignVpnInfo> ZarvoVpnGuard::check() {
    auto listing = foreignInterfaces();
    ZarvoForeignVpnInfo info;
    info.interfaces = co_await listing;
    info.active = !info.interfaces.isEmpty();
    co_return info;
}

QCoro::Task<std::optional<ZarvoForeignVpnInfo>> ZarvoVpnGuard::preflightBlock() {
    // The exchange clears the skip before its time is checked, so it serves one check at most,
    // even when expired. Set at 10000 ms, it lasts until 70000: a check at exactly 70000 passes,
    // one at 70001 looks at the interfaces.
    if (const auto until = std::exchange(_skipUntilMs, std::nullopt)) {
        if (_deps.scheduler->nowMs() <= *until) co_return std::nullopt;
        _log.debug(QStringLiteral("skip of the foreign VPN check expired"));
    }
    auto first = foreignInterfaces();
    const QStringList seen = co_await first;
    if (seen.isEmpty()) co_return std::nullopt;
    // The pause gives a VPN that is just shutting down time to remove its interface. With two slow
    // listings the whole check can take about 6.7 seconds; with a first look that finds nothing
    // there is no pause.
    auto waiting = state::sleepFor(*_deps.scheduler, kSecondLook);
    co_await waiting;
    auto second = foreignInterfaces();
    const QStringList still = co_await second;
    if (still.isEmpty()) co_return std::nullopt;
    ZarvoForeignVpnInfo info;
    // The second look alone is reported, and the two are not compared by name: "tun0" first and
    // "wg0" second still blocks, naming "wg0".
    info.interfaces = still;
    info.active = true;
    co_return info;
}

// A repeated call moves the deadline and does not add a second skip.
void ZarvoVpnGuard::skipNextPreflight() { _skipUntilMs = _deps.scheduler->nowMs() + kSkipLifetime.count(); }

const state::Provider<InterfaceSource> interfaceSourceProvider(QStringLiteral("interfaceSourceProvider"),
                                                               state::Lifetime::keepAlive,
                                                               [](state::Ref&) { return systemInterfaceSource(); });

const state::Provider<std::shared_ptr<ZarvoVpnGuard>> zarvoVpnGuardProvider(
    QStringLiteral("zarvoVpnGuardProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        // The core's own tunnel is listed by exact name, since otherwise it could match the
        // pattern and block a restart. The scheduler is borrowed from the container, which must
        // outlive the guard.
        return std::make_shared<ZarvoVpnGuard>(ZarvoVpnGuard::Deps{
            .source = ref.read(interfaceSourceProvider),
            .scheduler = &ref.container().scheduler(),
            .ownInterfaces = {kCoreTunInterface},
        });
    });

const state::FutureProvider<ZarvoForeignVpnInfo> zarvoForeignVpnInfoProvider(
    QStringLiteral("zarvoForeignVpnInfoProvider"), state::Lifetime::autoDispose,
    [](state::Ref& ref) -> QCoro::Task<ZarvoForeignVpnInfo> {
        // The shared pointer stays in the coroutine's frame, so the guard lives until the check
        // has finished.
        const auto guard = ref.read(zarvoVpnGuardProvider);
        auto checking = guard->check();
        co_return co_await checking;
    });

const state::StreamProvider<QVariantMap> zarvoRevokedEventsProvider(QStringLiteral("zarvoRevokedEventsProvider"),
                                                                    state::Lifetime::keepAlive,
                                                                    [](state::Ref&, state::StreamSink<QVariantMap>) {});

}  // namespace zarvo
