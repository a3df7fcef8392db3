#pragma once

// The dependency container: every long-lived object of the app is an entry (a provider) that is
// built on first read, kept alive or released when its last observer leaves, rebuilt when an entry
// it watches changes, and reported to observers.

#include "core/state/async_value.h"
#include "core/state/describe.h"
#include "core/state/scheduler.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarvo::state {

class Container;
class ElementBase;
class Ref;

enum class Lifetime { keepAlive, autoDispose };

// A provider's identity: its debug name, its lifetime and how to make its element.
class ProviderBase {
public:
    ProviderBase(QString name, Lifetime lifetime) : _name(std::move(name)), _lifetime(lifetime) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    // The debug name, or the run-time type name when the provider has none.
    QString displayName() const { return _name.isEmpty() ? typeName() : _name; }
    const QString& name() const { return _name; }
    Lifetime lifetime() const { return _lifetime; }

    virtual std::shared_ptr<ElementBase> createElement(Container& container) const = 0;
    virtual QString typeName() const = 0;

private:
    QString _name;
    Lifetime _lifetime;
};

// Replaces a provider's element in one container: `Container({provider.overrideWithValue(v)})`.
struct Override {
    const ProviderBase* provider;
    std::function<std::shared_ptr<ElementBase>(Container&)> create;
};

// The text form of an entry's value (see `describe`), made only when an observer asks for it.
// Valid only during the observer call that receives it.
class ValueText {
public:
    template <class F>
        requires std::is_invocable_r_v<QString, const F&>
    explicit ValueText(const F& make) noexcept
        : _make(&make), _call([](const void* f) { return (*static_cast<const F*>(f))(); }) {}
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;

    QString text() const { return _call(_make); }

private:
    const void* _make;
    QString (*_call)(const void*);
};

// Sees the life of every entry of a container.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    virtual void didAddProvider(const ProviderBase& provider, const ValueText& value, Container& container) = 0;
    virtual void didUpdateProvider(const ProviderBase& provider, const ValueText& previous, const ValueText& next,
                                   Container& container) = 0;
    virtual void didDisposeProvider(const ProviderBase& provider, Container& container) = 0;
};

// An RAII handle on a listener: destroying or closing it stops the calls.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : _cancel(std::exchange(o._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            close();
            _cancel = std::exchange(o._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { close(); }

    void close() {
        if (auto c = std::exchange(_cancel, nullptr)) c();
    }
    bool active() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

// One entry's instance inside one container.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(Container& container, const ProviderBase& provider) : _container(container), _provider(provider) {}
    virtual ~ElementBase() = default;

    Container& container() const { return _container; }
    const ProviderBase& provider() const { return _provider; }
    bool disposed() const { return _disposed; }
    // Builds when never built or when a watched entry changed.
    void ensureBuilt();
    std::size_t listenerCount() const { return _subscribers + _dependents.size(); }
    virtual QString describeValue() const = 0;
    // Counts an outside observer (a subscription); the last one leaving may release the entry.
    void addSubscriber();
    void removeSubscriber();

protected:
    friend class Container;
    friend class Ref;

    // Runs the builder; the element stores what it yields.
    virtual void build(Ref& ref) = 0;
    // Called after the value changed: notifies listeners, marks dependents dirty, tells observers.
    void valueChanged(const ValueText& previous);
    void addDependent(ElementBase* dependent);
    void removeDependent(ElementBase* dependent);
    void markDirty();
    void rebuild();
    void runDisposeCallbacks();
    void dropDependencies();
    // The last observer left or came back: a dispose delay starts or stops.
    void lastObserverLeft();
    void observerCameBack();
    void startDelayedRelease();
    void cancelDelayedRelease();
    virtual void notifyListeners() = 0;
    virtual void onDisposed() {}

    Container& _container;
    const ProviderBase& _provider;
    std::vector<ElementBase*> _dependencies;
    std::vector<ElementBase*> _dependents;
    std::size_t _subscribers = 0;
    bool _built = false;
    bool _dirty = false;
    bool _building = false;
    bool _disposed = false;
    int _depth = 0;
    std::shared_ptr<Ref> _ref;
    std::vector<std::function<void()>> _onDispose;
    // Set by `Ref::onCancel` and `Ref::onResume` in the current build.
    std::vector<std::function<void()>> _onCancel;
    std::vector<std::function<void()>> _onResume;
    std::vector<Subscription> _ownedSubscriptions;
    // Set by `Ref::disposeDelay` in the current build; the pending release while unobserved.
    std::optional<std::chrono::milliseconds> _disposeDelay;
    std::optional<Scheduler::TaskId> _delayedRelease;
};

// Typed listener list shared by the typed elements.
template <class T>
class Listeners {
public:
    struct Entry {
        std::function<void(const std::optional<T>&, const T&)> callback;
        bool active = true;
    };

    std::shared_ptr<Entry> add(std::function<void(const std::optional<T>&, const T&)> cb) {
        auto e = std::make_shared<Entry>(Entry{std::move(cb), true});
        _entries.push_back(e);
        return e;
    }
    void remove(const std::shared_ptr<Entry>& e) {
        e->active = false;
        std::erase(_entries, e);
    }
    void notify(const std::optional<T>& previous, const T& next) {
        const auto snapshot = _entries;  // a listener may unsubscribe or subscribe while notified
        for (const auto& e : snapshot)
            if (e->active) e->callback(previous, next);
    }
    bool empty() const { return _entries.empty(); }

private:
    std::vector<std::shared_ptr<Entry>> _entries;
};

// An element holding a value of type T (or the error its builder threw).
template <class T>
class ValueElementBase : public ElementBase {
public:
    using ElementBase::ElementBase;

    const T& value() {
        ensureBuilt();
        if (_error) std::rethrow_exception(_error);
        if (!_value) throw std::logic_error("entry has no value");
        return *_value;
    }
    const std::optional<T>& current() const { return _value; }
    bool hasError() const { return static_cast<bool>(_error); }

    QString describeValue() const override { return _error ? exceptionText(_error) : describeOptional(_value); }

    // Stores a new value; listeners, dependents and observers hear of it when it differs.
    void setValue(T next) {
        if (_disposed) return;
        // g++ 12 at -O2 believes the moved-from optional's payload may be read uninitialised
        // (-Wmaybe-uninitialized on optional<shared_ptr<...>>); the payload is read only when
        // `_value` held one, so the warning is false and silenced for this line alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        std::optional<T> previous = std::move(_value);
#pragma GCC diagnostic pop
        const bool hadError = static_cast<bool>(_error);
        _error = nullptr;
        if constexpr (std::equality_comparable<T>) {
            if (previous && !hadError && *previous == next) {
                _value = std::move(previous);
                return;
            }
        }
        _value = std::move(next);
        _previousForNotify = std::move(previous);
        if (!_built) return;
        // Observers hear of the change before any listener runs, so the previous value is intact.
        const auto previousText = [this] { return describeOptional(_previousForNotify); };
        valueChanged(ValueText(previousText));
    }

    void setError(std::exception_ptr e) {
        if (_disposed) return;
        const std::exception_ptr previousError = std::exchange(_error, std::move(e));
        const std::optional<T> previous = std::exchange(_value, std::nullopt);
        if (!_built) return;
        const auto previousText = [&] { return previousError ? exceptionText(previousError) : describeOptional(previous); };
        valueChanged(ValueText(previousText));
    }

    Listeners<T>& listeners() { return _listeners; }

protected:
    static QString describeOptional(const std::optional<T>& value) {
        return value ? describe(*value) : QStringLiteral("null");
    }
    void notifyListeners() override {
        if (_value) _listeners.notify(_previousForNotify, *_value);
    }

    std::optional<T> _value;
    std::optional<T> _previousForNotify;
    std::exception_ptr _error;
    Listeners<T> _listeners;
};

// The reference an entry's builder (or a notifier) uses to reach the container.
class Ref {
public:
    Ref(Container& container, ElementBase* element) : _container(container), _element(element) {}

    Container& container() const { return _container; }

    // Reads `p` and rebuilds this entry when `p` changes.
    template <class P>
    auto watch(const P& p) -> decltype(auto);
    // Reads `p` once.
    template <class P>
    auto read(const P& p) -> decltype(auto);
    // Calls `fn(previous, next)` on every change of `p` while this entry lives (until its next
    // rebuild); with `fireImmediately` also once at once with the current value.
    template <class P, class F>
    void listen(const P& p, F&& fn, bool fireImmediately = false);
    // Runs `fn` when this entry is rebuilt or released.
    void onDispose(std::function<void()> fn);
    // Runs `fn` each time the last observer of this entry leaves (the entry itself lives on, for
    // its dispose delay or until its next read), until the next rebuild.
    void onCancel(std::function<void()> fn);
    // Runs `fn` each time the built entry goes from no observer to one (the first observer after
    // the build included), until the next rebuild.
    void onResume(std::function<void()> fn);
    // Keeps this entry for `delay` after its last observer leaves; an observer that comes back in
    // time cancels the release.
    void disposeDelay(std::chrono::milliseconds delay);
    // Throws this entry's state away (rebuilt at once when observed, else on its next read).
    void invalidateSelf();
    // Whether this build is still the entry's current one.
    bool mounted() const;

private:
    friend class ElementBase;
    friend class Container;
    Container& _container;
    ElementBase* _element;
    bool _valid = true;
};

// The container of entries.
class Container {
public:
    explicit Container(std::vector<Override> overrides = {}, Scheduler* scheduler = nullptr);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Scheduler& scheduler() const { return *_scheduler; }
    void addObserver(ProviderObserver* observer);
    void removeObserver(ProviderObserver* observer);

    template <class P>
    auto read(const P& p) -> decltype(auto) {
        return p.readFrom(element(p));
    }
    // Calls `fn(previous, next)` on each change of `p`'s value until the subscription is closed.
    template <class P, class F>
    Subscription listen(const P& p, F&& fn, bool fireImmediately = false) {
        return p.listenOn(element(p), std::forward<F>(fn), fireImmediately);
    }
    template <class P>
    auto notifier(const P& p) {
        return p.notifierOf(element(p));
    }
    // Throws the entry's state away: it is rebuilt at once when observed, else on its next read.
    void invalidate(const ProviderBase& p);
    bool exists(const ProviderBase& p) const { return _elements.contains(&p); }

    // The element of `p`, created and built on first use.
    template <class P>
    auto element(const P& p) {
        auto base = elementBase(p);
        return std::static_pointer_cast<typename P::Element>(base);
    }
    std::shared_ptr<ElementBase> elementBase(const ProviderBase& p);

private:
    friend class ElementBase;
    friend class Ref;

    void scheduleRebuild(ElementBase* element);
    void flushRebuilds();
    void scheduleDisposeCheck(ElementBase* element);
    void disposeElement(ElementBase* element);
    void notifyAdded(ElementBase& e);
    void notifyUpdated(ElementBase& e, const ValueText& previous);

    Scheduler* _scheduler;
    std::unordered_map<const ProviderBase*, Override> _overrides;
    std::unordered_map<const ProviderBase*, std::shared_ptr<ElementBase>> _elements;
    std::vector<ElementBase*> _mountOrder;
    std::vector<ProviderObserver*> _observers;
    std::vector<std::weak_ptr<ElementBase>> _rebuildQueue;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _batchDepth = 0;
    bool _flushing = false;
    bool _destroying = false;
};

// ---- Ref templates ---------------------------------------------------------------------------

template <class P>
auto Ref::watch(const P& p) -> decltype(auto) {
    auto el = _container.element(p);
    if (_element && _valid && el.get() != _element) {
        auto& deps = _element->_dependencies;
        if (std::find(deps.begin(), deps.end(), el.get()) == deps.end()) {
            deps.push_back(el.get());
            el->addDependent(_element);
            _element->_depth = std::max(_element->_depth, el->_depth + 1);
        }
    }
    return p.readFrom(el);
}

template <class P>
auto Ref::read(const P& p) -> decltype(auto) {
    return p.readFrom(_container.element(p));
}

template <class P, class F>
void Ref::listen(const P& p, F&& fn, bool fireImmediately) {
    auto sub = _container.listen(p, std::forward<F>(fn), fireImmediately);
    if (_element) _element->_ownedSubscriptions.push_back(std::move(sub));
}

}  // namespace zarvo::state
