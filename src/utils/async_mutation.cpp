/*
 * Tracks one asynchronous action at a time and reports how it ended. `setFuture` moves the state
 * to in progress and starts a detached coroutine that awaits the action; its success or exception
 * becomes the next state through `setState`, which emits `stateChanged` and queues the matching
 * callback. The generation number ties each coroutine to the call that started it.
 */
#include "utils/async_mutation.h"

#include "utils/detached_task.h"

#include <QTimer>

namespace zarvo {

QString AsyncMutation::toString() const {
    if (isIdle()) return QStringLiteral("AsyncMutation.idle()");
    if (isInProgress()) return QStringLiteral("AsyncMutation.inProgress()");
    if (isSuccess()) return QStringLiteral("AsyncMutation.success()");
    // Not null here: the other three states have returned above.
    const Fail* f = failure();
    return QStringLiteral("AsyncMutation.fail(error: ") + f->error.message + QStringLiteral(", stackTrace: ") +
           f->error.stackTrace + QStringLiteral(")");
}

MutationController::MutationController(QObject* owner, OnSuccess onSuccess, OnFailure onFailure)
    : QObject(owner), _state(AsyncMutation::idle()), _onSuccess(std::move(onSuccess)), _onFailure(std::move(onFailure)) {}

void MutationController::setFuture(QCoro::Task<void> action) {
    // A newer action makes the older one's outcome stale: if action 1 ends after action 2 was set,
    // it finds generation 2 and is dropped.
    const quint64 generation = ++_generation;
    setState(AsyncMutation::inProgress());
    QPointer<MutationController> self(this);
    // The runner takes what it needs by value: the controller may die while the action runs.
    auto run = [](QPointer<MutationController> self, QCoro::Task<void> action, quint64 generation) -> QCoro::Task<> {
        AsyncMutation outcome = AsyncMutation::success();
        try {
            co_await action;
        } catch (...) {
            outcome = AsyncMutation::fail(state::AsyncError::fromCurrentException());
        }
        // `self` is tested first, since the controller may have been destroyed during the await.
        if (!self || self->_generation != generation) co_return;
        self->setState(std::move(outcome));
    };
    startDetached(run(self, std::move(action), generation));
}

void MutationController::setOnFailure(OnFailure onFailure) {
    _onFailure = std::move(onFailure);
    // A callback set after the action has ended still receives its outcome; in the idle and
    // in-progress states nothing is queued.
    scheduleCallback();
}

void MutationController::setOnSuccess(OnSuccess onSuccess) {
    _onSuccess = std::move(onSuccess);
    scheduleCallback();
}

void MutationController::setState(AsyncMutation s) {
    // Two equal failures in a row are still both reported, because `setFuture` puts the
    // in-progress state between them.
    if (s == _state) return;
    _state = std::move(s);
    emit stateChanged();
    scheduleCallback();
}

void MutationController::scheduleCallback() {
    if (const auto* f = _state.failure()) {
        if (!_onFailure) return;
        // The callback and error are copied, so later changes do not affect a queued call; with
        // `this` as context, the call is dropped if the controller dies first.
        QTimer::singleShot(0, this, [cb = _onFailure, error = f->error] { cb(error); });
    } else if (_state.isSuccess()) {
        if (!_onSuccess) return;
        QTimer::singleShot(0, this, [cb = _onSuccess] { cb(); });
    }
}

MutationController* useMutation(QObject* owner, MutationController::OnSuccess onSuccess,
                                MutationController::OnFailure onFailure) {
    return new MutationController(owner, std::move(onSuccess), std::move(onFailure));
}

}  // namespace zarvo
