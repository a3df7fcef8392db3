#pragma once

// The edition's service over HTTP: the subscription addresses worth trying and their probes, the
// mirror refresh, and the pairing poll. Each request uses a plain client of its own (directly, no
// retries, the user agent "Zarvo") with the endpoints' time limits, and is closed when it ends.
// Log lines go to the "bootstrap" logger and never hold a key or a pairing token.

#include "features/tolvane/data/tolvane_files.h"
#include "features/tolvane/model/tolvane_endpoints.h"
#include "features/tolvane/model/zarvo_access.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// What a pick found: the first address that answered 200 (none when no candidate did), and whether
// a candidate answered 402 (the key has expired).
struct SubscriptionPick {
    std::optional<QString> url;
    bool expired = false;
};

class TolvaneService {
public:
    struct Deps {
        std::shared_ptr<TolvaneFiles> files;
        TolvaneEndpoints endpoints;
        // Publishes the access state (the pick sets it to expired).
        std::function<void(ZarvoAccess)> setAccess;
    };

    explicit TolvaneService(Deps deps);

    TolvaneFiles& files() const { return *_d->files; }
    const TolvaneEndpoints& endpoints() const { return _d->endpoints; }
    void setAccess(ZarvoAccess access) const;

    // The stored mirrors that the address policy allows.
    QStringList storedMirrors() const;
    // The subscription addresses to try, in order. Fails only on a key file whose "mirrors" is
    // present but not a list.
    std::expected<QStringList, QString> subscriptionCandidates() const;
    // 200 for a usable subscription (a non-blank UTF-8 body), another status as it came, 0 for no
    // usable answer.
    QCoro::Task<int> probe(QString url) const;
    // The first candidate that answers 200 (its mirrors are then refreshed in the background);
    // none when no candidate does, the access state set to expired when one answered 402.
    QCoro::Task<std::expected<SubscriptionPick, QString>> pickSubscriptionUrl() const;
    // Replaces the mirrors file with the allowed addresses of `sub` + "/mirrors"; keeps it when
    // the answer holds none or fails.
    QCoro::Task<> refreshMirrors(QString sub) const;

    // The origins to ask for a pairing, in order: the stored mirrors, the primary address and the
    // fallbacks, without the raw-file host and without repeats.
    QStringList pairingBases() const;
    // Asks the bases in turn whether a key was issued for the code; true once one was saved. A 403
    // or 404 ends the pass.
    QCoro::Task<bool> pollPairing(QString code, QString token) const;

private:
    struct Shared {
        std::shared_ptr<TolvaneFiles> files;
        TolvaneEndpoints endpoints;
        std::function<void(ZarvoAccess)> setAccess;
    };
    std::shared_ptr<Shared> _d;
};

}  // namespace zarvo
