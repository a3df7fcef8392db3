/*
 * Runs the life of the entries: creation on first read, rebuilds after a change, and release once
 * nobody observes them. A change passes through valueChanged, which queues the dependents;
 * flushRebuilds then rebuilds those still observed, and the others stay dirty until ensureBuilt
 * meets them on a read. When the last observer leaves, a scheduled check counts observers again
 * before it disposes an autoDispose entry. Dependency links are raw pointers held at both ends and
 * must be removed from both, while queued and scheduled work holds weak pointers.
 */
#include "core/state/container.h"

namespace zarvo::state {

// ---- ElementBase -----------------------------------------------------------------------------

void ElementBase::ensureBuilt() {
    if (_disposed) return;
    if (_built && !_dirty) return;
    if (_building) throw std::logic_error("circular dependency on " + _provider.displayName().toStdString());
    rebuild();
}

void ElementBase::rebuild() {
    const bool first = !_built;
    _building = true;
    runDisposeCallbacks();
    // The links are recorded afresh by each build. A dependency that loses its last observer here
    // is only put up for a check, so watching it again in this build keeps it.
    dropDependencies();
    _dirty = false;
    // Ref::watch raises the depth to one more than the deepest entry watched: watching depths 0
    // and 2 gives 3.
    _depth = 0;
    // Code that kept the Ref of the earlier build can no longer register callbacks or invalidate
    // the entry through it.
    if (_ref) _ref->_valid = false;
    _ref = std::make_shared<Ref>(_container, this);
    auto keep = shared_from_this();
    try {
        build(*_ref);
    } catch (...) {
        _building = false;
        throw;
    }
    _building = false;
    if (first) {
        // Set only after a first build that succeeded; until then markDirty does nothing and a
        // stored value is not announced.
        _built = true;
        _container.notifyAdded(*this);
    }
}

void ElementBase::valueChanged(const ValueText& previous) {
    auto keep = shared_from_this();
    // While the depth is above zero, markDirty only queues. Listeners therefore all run before the
    // first rebuild, and nested changes leave the flush to the outermost call.
    ++_container._batchDepth;
    _container.notifyUpdated(*this, previous);
    const auto dependents = _dependents;
    for (ElementBase* d : dependents) d->markDirty();
    notifyListeners();
    --_container._batchDepth;
    if (_container._batchDepth == 0) _container.flushRebuilds();
}

// Subscribers and dependents count together, so a first subscriber on an entry that already has a
// dependent does not trigger onResume.
void ElementBase::addSubscriber() {
    const bool wasZero = listenerCount() == 0;
    ++_subscribers;
    if (wasZero) observerCameBack();
}

void ElementBase::removeSubscriber() {
    if (_subscribers == 0) return;
    --_subscribers;
    if (listenerCount() == 0) lastObserverLeft();
}

void ElementBase::addDependent(ElementBase* dependent) {
    const bool wasZero = listenerCount() == 0;
    _dependents.push_back(dependent);
    if (wasZero) observerCameBack();
}

void ElementBase::removeDependent(ElementBase* dependent) {
    auto it = std::find(_dependents.begin(), _dependents.end(), dependent);
    if (it == _dependents.end()) return;
    _dependents.erase(it);
    if (listenerCount() == 0) lastObserverLeft();
}

void ElementBase::lastObserverLeft() {
    if (_disposed) return;
    // The delay must start before the check is requested, because the check spares an entry with a
    // pending release. With a delay of 5000 ms, the check at 0 ms leaves the entry alone, and the
    // task at 5000 ms asks for a new one.
    if (_disposeDelay) startDelayedRelease();
    if (_built) {
        const auto callbacks = _onCancel;  // a callback may rebuild the entry
        for (const auto& cb : callbacks) cb();
    }
    _container.scheduleDisposeCheck(this);
}

void ElementBase::observerCameBack() {
    cancelDelayedRelease();
    if (_disposed || !_built) return;
    const auto callbacks = _onResume;
    for (const auto& cb : callbacks) cb();
}

void ElementBase::startDelayedRelease() {
    cancelDelayedRelease();
    std::weak_ptr<ElementBase> weak = weak_from_this();
    _delayedRelease = _container.scheduler().schedule(*_disposeDelay, [weak] {
        auto e = weak.lock();
        if (!e || e->_disposed) return;
        // Cleared first, or the check requested next would still see a pending release and keep
        // the entry.
        e->_delayedRelease.reset();
        if (e->listenerCount() == 0) e->_container.scheduleDisposeCheck(e.get());
    });
}

void ElementBase::cancelDelayedRelease() {
    if (auto pending = std::exchange(_delayedRelease, std::nullopt)) _container.scheduler().cancel(*pending);
}

void ElementBase::markDirty() {
    if (_dirty || _disposed || !_built) return;
    _dirty = true;
    _container.scheduleRebuild(this);
}

void ElementBase::runDisposeCallbacks() {
    auto callbacks = std::exchange(_onDispose, {});
    _onCancel.clear();
    _onResume.clear();
    // A rebuild sets its own delay again; meanwhile an unobserved entry is up for release.
    _disposeDelay.reset();
    // The pending release is cancelled along with the old delay. Without a check in its place, an
    // unobserved entry whose new build sets no delay would never be released.
    if (_delayedRelease) {
        cancelDelayedRelease();
        if (!_disposed && listenerCount() == 0) _container.scheduleDisposeCheck(this);
    }
    auto subs = std::exchange(_ownedSubscriptions, {});
    // Closes the subscriptions before the callbacks run, so these listeners are no longer called
    // while the old state is torn down.
    subs.clear();
    for (auto& cb : callbacks) cb();
}

void ElementBase::dropDependencies() {
    // Emptied before the loop, since removeDependent can run onCancel callbacks that reach this
    // entry again.
    const auto deps = std::exchange(_dependencies, {});
    for (ElementBase* d : deps) d->removeDependent(this);
}

// ---- Ref ---------------------------------------------------------------------------------------

void Ref::onDispose(std::function<void()> fn) {
    if (_element && _valid) _element->_onDispose.push_back(std::move(fn));
}

void Ref::onCancel(std::function<void()> fn) {
    if (_element && _valid) _element->_onCancel.push_back(std::move(fn));
}

void Ref::onResume(std::function<void()> fn) {
    if (_element && _valid) _element->_onResume.push_back(std::move(fn));
}

void Ref::disposeDelay(std::chrono::milliseconds delay) {
    if (!_element || !_valid) return;
    _element->_disposeDelay = delay;
    // Nobody observes the entry yet: the delay starts now, and a first observer cancels it.
    if (_element->listenerCount() == 0) _element->startDelayedRelease();
}

void Ref::invalidateSelf() {
    if (_element && _valid) _element->markDirty();
}

bool Ref::mounted() const { return _valid && _element && !_element->_disposed; }

// ---- Container ---------------------------------------------------------------------------------

Container::Container(std::vector<Override> overrides, Scheduler* scheduler)
    : _scheduler(scheduler ? scheduler : &Scheduler::system()) {
    // When a provider is overridden twice, emplace keeps the first override.
    for (auto& o : overrides) _overrides.emplace(o.provider, std::move(o));
}

Container::~Container() {
    _destroying = true;
    *_alive = false;
    // Release entries in reverse order of creation: dependents before what they depend on.
    while (!_mountOrder.empty()) disposeElement(_mountOrder.back());
    _elements.clear();
}

void Container::addObserver(ProviderObserver* observer) { _observers.push_back(observer); }

void Container::removeObserver(ProviderObserver* observer) { std::erase(_observers, observer); }

std::shared_ptr<ElementBase> Container::elementBase(const ProviderBase& p) {
    if (auto it = _elements.find(&p); it != _elements.end()) {
        it->second->ensureBuilt();
        return it->second;
    }
    if (_destroying) throw std::logic_error("container is being destroyed");
    std::shared_ptr<ElementBase> element;
    if (auto o = _overrides.find(&p); o != _overrides.end())
        element = o->second.create(*this);
    else
        element = p.createElement(*this);
    // Stored before it is built, so that a cycle in first builds (A reads B, B reads A) finds the
    // unfinished entry and ensureBuilt throws instead of recursing without end.
    _elements.emplace(&p, element);
    try {
        element->ensureBuilt();
    } catch (...) {
        // Drops the failed entry from the map, so the next read starts with a new element.
        disposeElement(element.get());
        throw;
    }
    // Recorded after the first build, so entries it created while building come before it.
    _mountOrder.push_back(element.get());
    // An autoDispose entry that is read once and never observed is released through this check.
    scheduleDisposeCheck(element.get());
    return element;
}

void Container::invalidate(const ProviderBase& p) {
    if (auto it = _elements.find(&p); it != _elements.end()) it->second->markDirty();
}

void Container::scheduleRebuild(ElementBase* element) {
    _rebuildQueue.push_back(element->weak_from_this());
    if (_batchDepth == 0 && !_flushing) flushRebuilds();
}

void Container::flushRebuilds() {
    if (_flushing) return;
    _flushing = true;
    while (!_rebuildQueue.empty()) {
        // The shallowest entry first, so an entry is rebuilt after the entries it watches.
        auto best = _rebuildQueue.begin();
        int bestDepth = INT_MAX;
        for (auto it = _rebuildQueue.begin(); it != _rebuildQueue.end(); ++it) {
            auto e = it->lock();
            const int depth = e ? e->_depth : -1;
            // The strict comparison keeps queue order among equal depths: for 2, 1, 1 the second
            // item goes first. Expired items count as -1 and are cleared out before the rest.
            if (depth < bestDepth) {
                bestDepth = depth;
                best = it;
            }
        }
        auto element = best->lock();
        // Erased before the rebuild, which may append to the queue and invalidate the iterator.
        _rebuildQueue.erase(best);
        if (!element || element->_disposed || !element->_dirty) continue;
        if (element->listenerCount() == 0) continue;  // rebuilt on its next read
        try {
            element->rebuild();
        } catch (...) {
            // A failing builder keeps its error as the entry's state; nothing to do here.
        }
    }
    _flushing = false;
}

void Container::scheduleDisposeCheck(ElementBase* element) {
    if (_destroying || element->_provider.lifetime() != Lifetime::autoDispose) return;
    std::weak_ptr<ElementBase> weak = element->weak_from_this();
    std::weak_ptr<bool> alive = _alive;
    _scheduler->schedule(std::chrono::milliseconds(0), [this, weak, alive] {
        // Must come before any use of `this`: the task can outlive the container, and the weak
        // pointer expires with it.
        if (alive.expired()) return;
        auto e = weak.lock();
        if (!e || e->_disposed) return;
        if (e->listenerCount() == 0 && !e->_delayedRelease) disposeElement(e.get());
    });
}

void Container::disposeElement(ElementBase* element) {
    if (element->_disposed) {
        // The destructor loops until this list is empty, so an entry disposed earlier must leave
        // it too.
        std::erase(_mountOrder, element);
        return;
    }
    // Erasing the map's pointer below may drop the last other owner, yet the element is still used
    // for the observer calls.
    auto keep = element->shared_from_this();
    // Set before the callbacks, so that anything they trigger can neither mark this entry dirty
    // nor start another release.
    element->_disposed = true;
    element->runDisposeCallbacks();
    // The dependents forget this element, or their next dropDependencies would call into a freed
    // one.
    for (ElementBase* d : element->_dependents) std::erase(d->_dependencies, element);
    element->_dependents.clear();
    element->dropDependencies();
    element->onDisposed();
    if (element->_ref) element->_ref->_valid = false;
    std::erase(_mountOrder, element);
    _elements.erase(&element->_provider);
    const auto observers = _observers;
    for (auto* o : observers) o->didDisposeProvider(element->_provider, *this);
}

void Container::notifyAdded(ElementBase& e) {
    if (_observers.empty()) return;
    // ValueText stores only the address of this lambda, so it needs a name and must outlive the
    // observer calls.
    const auto describeValue = [&e] { return e.describeValue(); };
    const ValueText value(describeValue);
    const auto observers = _observers;
    for (auto* o : observers) o->didAddProvider(e._provider, value, *this);
}

void Container::notifyUpdated(ElementBase& e, const ValueText& previous) {
    if (_observers.empty()) return;
    const auto describeValue = [&e] { return e.describeValue(); };
    const ValueText next(describeValue);
    // A copy, so an observer may add or remove observers during the call.
    const auto observers = _observers;
    for (auto* o : observers) o->didUpdateProvider(e._provider, previous, next, *this);
}

}  // namespace zarvo::state
