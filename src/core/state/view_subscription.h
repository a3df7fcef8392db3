#pragma once

#include "core/state/container.h"

#include <QObject>

#include <vector>

namespace zarvo::state {

// Holds the subscriptions of one view; it is a child of the view, so the subscriptions end when
// the view dies and the entries' release rules apply.
class SubscriptionHolder : public QObject {
    Q_OBJECT
public:
    explicit SubscriptionHolder(QObject* owner) : QObject(owner) {}
    void add(Subscription s) { _subscriptions.push_back(std::move(s)); }
    void clear() { _subscriptions.clear(); }

    // The holder of `owner`, made on first use.
    static SubscriptionHolder* of(QObject* owner);

private:
    std::vector<Subscription> _subscriptions;
};

// Calls `fn(previous, next)` on every change of `p` for as long as `owner` lives; with
// `fireImmediately` (the default for views) also at once with the current value.
template <class P, class F>
void observe(QObject* owner, Container& container, const P& p, F&& fn, bool fireImmediately = true) {
    SubscriptionHolder::of(owner)->add(container.listen(p, std::forward<F>(fn), fireImmediately));
}

}  // namespace zarvo::state
