/*
 * Finds or creates a view's holder, searching direct children only so nested views keep their own.
 */
#include "core/state/view_subscription.h"

namespace zarvo::state {

SubscriptionHolder* SubscriptionHolder::of(QObject* owner) {
    if (auto* holder = owner->findChild<SubscriptionHolder*>(QString(), Qt::FindDirectChildrenOnly)) return holder;
    return new SubscriptionHolder(owner);
}

}  // namespace zarvo::state
