#pragma once

// What is known about other VPNs on this machine, the failure payload that says one blocks the
// connection, and the guard that the core service asks before every start.

#include "core/state/providers.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zarvo {

// An application that runs another VPN.
struct ZarvoVpnApp {
    QString package;
    QString label;

    bool operator==(const ZarvoVpnApp&) const = default;
    QString toString() const;
};

// Other VPNs that hold the network.
struct ZarvoForeignVpnInfo {
    QList<QString> interfaces;  // each an interface name with its first address
    bool active = false;
    QList<ZarvoVpnApp> apps;
    std::optional<QString> alwaysOnPackage;
    bool alwaysOnSelf = false;
    bool alwaysOnForeign = false;

    // Reads "apps" (maps with "package" and "label"; the label falls back to the package),
    // "interfaces" (each item as text), "active", "always_on_package", "always_on_self" and
    // "always_on_foreign" (a flag is set only by the value true). No map gives the all-empty
    // information; anything of the wrong shape reads as absent.
    static ZarvoForeignVpnInfo fromMap(const std::optional<QVariantMap>& map);

    // The label of the app set as the always-on VPN when that is another app: the label of the
    // first known app with that package, else the package itself; none otherwise.
    std::optional<QString> alwaysOnForeignLabel() const;

    bool operator==(const ZarvoForeignVpnInfo&) const = default;
    QString toString() const;
};

// The failure payload meaning that another VPN blocks the connection.
struct ZarvoForeignVpnBlock {
    ZarvoForeignVpnInfo info;

    bool operator==(const ZarvoForeignVpnBlock&) const = default;
    QString toString() const;
};

// Asked before every start of the core: yields what it found when another VPN holds the network.
class ForeignVpnGuard {
public:
    virtual ~ForeignVpnGuard() = default;
    virtual QCoro::Task<std::optional<ZarvoForeignVpnInfo>> preflightBlock() = 0;
};

// The guard in use. Until the edition's own guard replaces it (an override at start-up), it
// finds nothing.
extern const state::Provider<std::shared_ptr<ForeignVpnGuard>> foreignVpnGuardProvider;

}  // namespace zarvo
