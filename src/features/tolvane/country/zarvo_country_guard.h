#pragma once

// The country guard: on every update of the core's group it keeps the selection in line with the
// chosen country (see ZarvoCountryGuard::apply).

#include "core/state/container.h"
#include "features/tolvane/country/zarvo_country_notifier.h"

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

class ZarvoCountryGuard : public std::enable_shared_from_this<ZarvoCountryGuard> {
public:
    // Switches at most once per this time, unless forced.
    static constexpr qint64 kSwitchGapMs = 3'000;
    // Asks the core to measure a missing delay at most once per this time.
    static constexpr qint64 kUrlTestGapMs = 30'000;

    explicit ZarvoCountryGuard(state::Container& container) : _container(container) {}

    // With a country chosen: keeps its best server selected (a working server is kept unless
    // `force`; a dead one gives way to a measured working one; a server of another country to the
    // best one). Automatic: leaves the core's own choice alone, except that a UDP server in use
    // gives way to a measured working TCP server. Never fails; selections and tests it starts are
    // not checked.
    QCoro::Task<void> apply(bool force = false);

private:
    state::Container& _container;
    // Wall-clock milliseconds of the container's scheduler; the epoch holds nothing back.
    qint64 _lastSwitchMs = 0;
    qint64 _lastUrlTestMs = 0;
};

}  // namespace zarvo
