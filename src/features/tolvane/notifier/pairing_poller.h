#pragma once

// Pairing with the service's bot: this installation's code and token, and the poll that asks the
// service every 3 seconds whether a key was issued for them.

#include "core/state/scheduler.h"
#include "features/tolvane/data/tolvane_files.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

// `n` characters of the pairing alphabet, each drawn uniformly by the system's secure generator.
QString randomPairText(int n);

// The stored code and token when they are well formed; otherwise a new code of 10 and token of 16
// characters, written to the pairing file (a failure to write is ignored: the new ones are used).
PairIds pairIds(TolvaneFiles& files);

// Polls every 3 seconds on a scheduler until a poll yields true, then calls `onKey` once and stops.
// A tick while a pass is still running is skipped: passes never overlap.
class PairingPoller final : public std::enable_shared_from_this<PairingPoller> {
public:
    using Poll = std::function<QCoro::Task<bool>()>;
    static constexpr std::chrono::milliseconds kPeriod{3000};

    PairingPoller(state::Scheduler& scheduler, Poll poll, std::function<void()> onKey);
    ~PairingPoller();
    PairingPoller(const PairingPoller&) = delete;
    PairingPoller& operator=(const PairingPoller&) = delete;

    void start();
    void stop();

    bool keyReceived() const { return _keyReceived; }
    bool passRunning() const { return _passRunning; }
    int passes() const { return _passes; }

private:
    void scheduleTick();
    void tick();
    static QCoro::Task<> runPass(std::weak_ptr<PairingPoller> weak, Poll poll);

    state::Scheduler& _scheduler;
    Poll _poll;
    std::function<void()> _onKey;
    std::optional<state::Scheduler::TaskId> _next;
    bool _started = false;
    bool _passRunning = false;
    bool _keyReceived = false;
    int _passes = 0;
};

}  // namespace zarvo
