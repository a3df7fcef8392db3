#pragma once

// The guard against other VPNs: before the core starts, it looks for network interfaces of other
// VPNs that carry an address, and refuses the start while one is there.

#include "core/logger/logger.h"
#include "core/model/foreign_vpn.h"
#include "core/state/providers.h"
#include "core/state/scheduler.h"
#include "singbox/model/singbox_config_option.h"

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// One network interface as the system lists it.
struct NetworkInterfaceEntry {
    QString name;
    QList<QHostAddress> addresses;
};

// Lists the machine's network interfaces. It is called on a worker thread (the system's listing
// can take long), so it must not touch anything of the main thread; it may throw.
using InterfaceSource = std::function<QList<NetworkInterfaceEntry>()>;

// The system's listing (QNetworkInterface).
InterfaceSource systemInterfaceSource();

class ZarvoVpnGuard final : public ForeignVpnGuard {
public:
    // How long a listing may take before it counts as finding nothing.
    static constexpr std::chrono::milliseconds kListLimit{3000};
    // The second look of a preflight check, after the first one found something.
    static constexpr std::chrono::milliseconds kSecondLook{700};
    // How long "connect anyway" holds when no start follows.
    static constexpr std::chrono::milliseconds kSkipLifetime{60'000};

    struct Deps {
        InterfaceSource source;
        // Times the second look, the listing's limit and the skip's lifetime.
        state::Scheduler* scheduler = nullptr;
        // The app's own interfaces, never counted as another VPN (exact names).
        QStringList ownInterfaces;
    };

    explicit ZarvoVpnGuard(Deps deps);

    // Interface names of other VPNs: a case-insensitive match at the start of the name.
    static const QRegularExpression& vpnInterfacePattern();
    // "name (address)" for each listed interface of another VPN that keeps an address once
    // link-local, loopback and multicast ones are left out; in the listing's order.
    static QStringList foreignIn(const QList<NetworkInterfaceEntry>& interfaces, const QStringList& own);

    // The interfaces of other VPNs now. A listing that fails or takes longer than `kListLimit`
    // is logged at debug level and finds nothing.
    QCoro::Task<QStringList> foreignInterfaces();
    // What is known now: the interfaces, and active when there are any.
    QCoro::Task<ZarvoForeignVpnInfo> check();
    // Asked before every start: none when the start may go on. Another VPN must be seen twice,
    // `kSecondLook` apart; a pending skip lets this one check pass.
    QCoro::Task<std::optional<ZarvoForeignVpnInfo>> preflightBlock() override;

    // "Connect anyway": the next preflight check is skipped, provided it comes within
    // `kSkipLifetime`.
    void skipNextPreflight();
    bool skipPending() const { return _skipUntilMs.has_value(); }

private:
    Deps _deps;
    log::Logger _log{QStringLiteral("ZarvoVpnGuard")};
    std::optional<qint64> _skipUntilMs;
};

// Where the guard lists the interfaces (the system; tests give a table).
extern const state::Provider<InterfaceSource> interfaceSourceProvider;
// The guard of this run; the start-up makes it the core service's `foreignVpnGuardProvider`.
extern const state::Provider<std::shared_ptr<ZarvoVpnGuard>> zarvoVpnGuardProvider;
// The result of one check (auto-disposed; the sheet invalidates it after each of its checks).
extern const state::FutureProvider<ZarvoForeignVpnInfo> zarvoForeignVpnInfoProvider;
// Events of a VPN taken over by another app, as maps with "event". Nothing on this platform
// produces them, so it never emits.
extern const state::StreamProvider<QVariantMap> zarvoRevokedEventsProvider;

}  // namespace zarvo
