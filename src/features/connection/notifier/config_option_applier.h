#pragma once

#include "core/state/providers.h"
#include "singbox/model/singbox_config_option.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace zarvo {

// Keeps a running core in step with the options.
//
// While connected, a change of the option document reaches the core through one reconnect. A
// change within `kReconnectGap` of the last one acted on is not dropped: the latest document is
// applied once the gap has passed. A change back to the document the core last took does nothing.
// A change made while the connection is on its way (connecting, restarting) is applied once it
// runs.
// A change of the VPN (TUN) mode disconnects, waits (at most `kDisconnectWait`) for the status to
// reach disconnected and connects again, in a task that outlives this holder's rebuild.
// Its log lines are the option holder's ("ConfigOptionNotifier").
class ConfigOptionApplier final : public state::AsyncNotifier<bool>, public std::enable_shared_from_this<ConfigOptionApplier> {
public:
    static constexpr std::chrono::milliseconds kReconnectGap{100};
    static constexpr std::chrono::milliseconds kDisconnectWait{15000};

    QCoro::Task<bool> build(state::Ref& ref) override;

private:
    void onDocument(const std::optional<SingboxConfigOption>& previous, const SingboxConfigOption& next);
    // Acts on `next` now, or once the gap after the last change acted on has passed.
    void consider(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied);
    void act(const SingboxConfigOption& next, const std::optional<SingboxConfigOption>& applied);
    void applyLatest();
    std::optional<SingboxConfigOption> lastApplied();

    bool _serviceRunning = false;
    std::optional<qint64> _lastReconnectAt;
    std::optional<quint64> _pending;
    // A change came while the connection was not running but not down either.
    bool _missed = false;
};

// Kept alive; built at start-up by its first observer.
extern const state::AsyncNotifierProvider<ConfigOptionApplier> configOptionApplierProvider;

}  // namespace zarvo
