/*
 * Supplies the code and token of a pairing and polls for its key on a scheduler. Each tick may
 * start one detached pass and then arms the next tick; a pass that yields true stops the ticking
 * and calls the handler.
 */
#include "features/tolvane/notifier/pairing_poller.h"

#include "utils/detached_task.h"

#include <QRandomGenerator>

namespace zarvo {

QString randomPairText(int n) {
    const QStringView alphabet(kPairAlphabet);
    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out += alphabet[QRandomGenerator::system()->bounded(alphabet.size())];
    return out;
}

PairIds pairIds(TolvaneFiles& files) {
    if (auto stored = files.storedPairIds()) return *stored;
    PairIds fresh{randomPairText(10), randomPairText(16)};
    (void)files.savePairIds(fresh);
    return fresh;
}

PairingPoller::PairingPoller(state::Scheduler& scheduler, Poll poll, std::function<void()> onKey)
    : _scheduler(scheduler), _poll(std::move(poll)), _onKey(std::move(onKey)) {}

PairingPoller::~PairingPoller() { stop(); }

void PairingPoller::start() {
    if (_started || _keyReceived) return;
    _started = true;
    scheduleTick();
}

// A pass already under way is not cancelled: if it yields true later and the poller still exists,
// the handler is called all the same.
void PairingPoller::stop() {
    _started = false;
    if (_next) _scheduler.cancel(*_next);
    _next.reset();
}

void PairingPoller::scheduleTick() {
    _next = _scheduler.schedule(kPeriod, [this] {
        _next.reset();
        tick();
        // Read after tick, because a pass that finishes at once may already have stopped the
        // poller.
        if (_started) scheduleTick();
    });
}

void PairingPoller::tick() {
    if (_keyReceived || _passRunning) return;
    _passRunning = true;
    ++_passes;
    // The pass gets a copy of the poll and a weak pointer, so it does not keep the poller alive.
    // The poller must be owned by a shared_ptr, otherwise no result reaches it.
    startDetached(runPass(weak_from_this(), _poll));
}

QCoro::Task<> PairingPoller::runPass(std::weak_ptr<PairingPoller> weak, Poll poll) {
    bool received = false;
    try {
        auto polling = poll();
        received = co_await polling;
    } catch (...) {
    }
    auto self = weak.lock();
    if (!self) co_return;
    self->_passRunning = false;
    if (!received || self->_keyReceived) co_return;
    // Set before the handler runs, so that a start called from there does nothing. A poll that
    // threw never gets here and the next tick tries again.
    self->_keyReceived = true;
    self->stop();
    if (self->_onKey) self->_onKey();
}

}  // namespace zarvo
