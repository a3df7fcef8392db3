/*
 * Shares one cancelled flag and listener list among token copies; nothing is locked, so they
 * belong on one thread.
 */
#include "core/http_client/cancel_token.h"

#include <algorithm>

namespace zarvo {

CancelToken::CancelToken() : _state(std::make_shared<State>()) {}

void CancelToken::cancel() {
    if (_state->cancelled) return;
    _state->cancelled = true;
    // The list is emptied first, so callbacks may close subscriptions during the loop; `active`
    // then skips those closed meanwhile.
    const auto listeners = std::exchange(_state->listeners, {});
    for (const auto& listener : listeners)
        if (listener->active) listener->fn();
}

bool CancelToken::isCancelled() const { return _state->cancelled; }

state::Subscription CancelToken::onCancel(std::function<void()> fn) const {
    if (_state->cancelled) return {};
    auto listener = std::make_shared<Listener>(Listener{std::move(fn), true});
    _state->listeners.push_back(listener);
    // Weak, so an open subscription does not keep the state alive.
    std::weak_ptr<State> weak = _state;
    return state::Subscription([weak, listener] {
        listener->active = false;
        if (auto s = weak.lock()) std::erase(s->listeners, listener);
    });
}

}  // namespace zarvo
