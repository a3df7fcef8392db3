/*
 * Defines the kinds of providers and the elements that hold their values. A provider is a
 * description that creates elements; an element runs the builder, stores the result and carries
 * the listeners. Plain kinds store the builder's value or its exception. Asynchronous kinds first
 * publish a loading state, then replace it through `settle`, which also wakes the coroutines
 * waiting in `future()`. A generation counter, raised by task starts, by states a holder sets and
 * by disposal, lets a late coroutine result be recognised and dropped. State holders survive
 * rebuilds and publish through callbacks that their element clears on disposal.
 */
#pragma once

// The kinds of entries: plain values, asynchronous values, state holders (notifiers) with plain
// or asynchronous state, streams, and families of entries keyed by an argument.

#include "core/state/container.h"
#include "core/state/one_shot.h"

#include <qcoro/qcorotask.h>

#include <map>

namespace zarvo::state {

namespace detail {

// Reads the value of a typed element, listens on it, and offers overrides; shared by the kinds.
template <class Self, class Value, class Elem>
class TypedProvider : public ProviderBase {
public:
    using ProviderBase::ProviderBase;
    using Element = Elem;
    using ValueType = Value;

    Value readFrom(const std::shared_ptr<Elem>& el) const { return el->value(); }

    // Adds `fn` as a listener and counts a subscriber; the function given to the Subscription
    // undoes both, so the two must stay paired. With `fireImmediately`, `fn` is called before this
    // returns, with no previous value, provided that there is a current one.
    template <class F>
    Subscription listenOn(const std::shared_ptr<Elem>& el, F&& fn, bool fireImmediately) const {
        auto entry = el->listeners().add(
            [fn = std::forward<F>(fn)](const std::optional<Value>& prev, const Value& next) { fn(prev, next); });
        el->addSubscriber();
        if (fireImmediately) {
            if (const auto& cur = el->current(); cur) entry->callback(std::nullopt, *cur);
        }
        // A weak pointer keeps the subscription from holding the element alive, and makes ending
        // it harmless once the element is gone.
        std::weak_ptr<Elem> weak = el;
        return Subscription([weak, entry] {
            if (auto e = weak.lock()) {
                e->listeners().remove(entry);
                e->removeSubscriber();
            }
        });
    }

    // The template arguments are dropped, so a Provider<int> reports "Provider".
    QString typeName() const override { return shortTypeName(typeid(Self)); }
};

}  // namespace detail

// ---- Provider<T>: a value computed from other entries -------------------------------------------

template <class T>
class Provider;

template <class T>
class ValueElement : public ValueElementBase<T> {
public:
    using Builder = std::function<T(Ref&)>;
    ValueElement(Container& c, const ProviderBase& p, Builder b) : ValueElementBase<T>(c, p), _builder(std::move(b)) {}

protected:
    // An exception from the builder becomes the stored error of the entry instead of leaving
    // `build`.
    void build(Ref& ref) override {
        try {
            this->setValue(_builder(ref));
        } catch (...) {
            this->setError(std::current_exception());
        }
    }

private:
    Builder _builder;
};

template <class T>
class Provider : public detail::TypedProvider<Provider<T>, T, ValueElement<T>> {
public:
    using Builder = std::function<T(Ref&)>;
    Provider(QString name, Lifetime lifetime, Builder builder)
        : detail::TypedProvider<Provider<T>, T, ValueElement<T>>(std::move(name), lifetime), _builder(std::move(builder)) {}

    // The new element gets its own copy of the builder and refers back to this provider, so one
    // provider can serve several containers without sharing values between them.
    std::shared_ptr<ElementBase> createElement(Container& c) const override {
        return std::make_shared<ValueElement<T>>(c, *this, _builder);
    }
    Override overrideWithValue(T value) const {
        // The value is copied out at each build, so a rebuild gives the same value again; T must
        // be copyable.
        return overrideWith([value](Ref&) { return value; });
    }
    Override overrideWith(Builder builder) const {
        // The override keeps the address of this provider, and its elements refer to it too, so
        // the provider must outlive both.
        return Override{this, [this, builder](Container& c) { return std::make_shared<ValueElement<T>>(c, *this, builder); }};
    }

private:
    Builder _builder;
};

// ---- Notifier<S>: a state holder with a plain state ---------------------------------------------

template <class N>
class NotifierElement;

// Base of state holders. `build` gives the first state and runs again when a watched entry
// changes; `setState` publishes a new state to every observer.
template <class S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;

    // Throws until a state was set or the first `build` returned, so a `build` that reads its old
    // state must expect this on its first run.
    const S& state() const {
        if (!_state) throw std::logic_error("state read before the first build");
        return *_state;
    }
    // Once attached to an element, this stores the state and tells observers. Before the first
    // build (as in a constructor) and after disposal there is no `_publish`, so only the local
    // copy changes and nobody is told.
    void setState(S next) {
        if (_publish)
            _publish(std::move(next));
        else
            _state = std::move(next);
    }
    // Usable from the first build on, when the element fills in `_ref`; `mounted` can be asked
    // earlier and then yields false.
    Ref& ref() const { return *_ref; }
    bool mounted() const { return _ref && _ref->mounted(); }

    virtual S build(Ref& ref) = 0;

private:
    template <class N>
    friend class NotifierElement;
    std::optional<S> _state;
    std::shared_ptr<Ref> _ref;
    std::function<void(S)> _publish;
};

template <class N>
class NotifierElement : public ValueElementBase<typename N::State> {
public:
    using S = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;
    NotifierElement(Container& c, const ProviderBase& p, Factory f) : ValueElementBase<S>(c, p), _factory(std::move(f)) {}

    // The build has to come first, since it is what creates the holder; asking for the notifier is
    // therefore enough to start the entry.
    std::shared_ptr<N> notifier() {
        this->ensureBuilt();
        return _notifier;
    }

protected:
    void build(Ref& ref) override {
        // The holder is made once and kept through rebuilds, so its own fields carry over from one
        // build to the next; only its `_ref` is replaced.
        if (!_notifier) {
            _notifier = _factory();
            _notifier->_publish = [this](S next) {
                // Stored before `setValue`, so an observer that reads `state()` while being told
                // sees the new state and not the previous one.
                _notifier->_state = next;
                this->setValue(std::move(next));
            };
        }
        // Set before `build` runs, so that the holder can already use `ref()` inside it.
        _notifier->_ref = this->_ref;
        try {
            // A `setState` made during this call is published, but the returned state then
            // replaces it.
            S initial = _notifier->build(ref);
            _notifier->_state = initial;
            this->setValue(std::move(initial));
        } catch (...) {
            this->setError(std::current_exception());
        }
    }
    // The callback holds a raw pointer to this element, and others may keep the holder longer;
    // clearing it turns a later `setState` into a local change.
    void onDisposed() override {
        if (_notifier) _notifier->_publish = nullptr;
    }

private:
    Factory _factory;
    std::shared_ptr<N> _notifier;
};

template <class N>
class NotifierProvider : public detail::TypedProvider<NotifierProvider<N>, typename N::State, NotifierElement<N>> {
    using Base = detail::TypedProvider<NotifierProvider<N>, typename N::State, NotifierElement<N>>;

public:
    using Factory = std::function<std::shared_ptr<N>()>;
    NotifierProvider(QString name, Lifetime lifetime, Factory factory = [] { return std::make_shared<N>(); })
        : Base(std::move(name), lifetime), _factory(std::move(factory)) {}

    std::shared_ptr<ElementBase> createElement(Container& c) const override {
        return std::make_shared<NotifierElement<N>>(c, *this, _factory);
    }
    std::shared_ptr<N> notifierOf(const std::shared_ptr<NotifierElement<N>>& el) const { return el->notifier(); }

private:
    Factory _factory;
};

// ---- Asynchronous values ------------------------------------------------------------------------

// Shared by the asynchronous kinds: an element whose value is an AsyncValue<T>, with waiters for
// its first settled value.
template <class T>
class AsyncElementBase : public ValueElementBase<AsyncValue<T>> {
public:
    using ValueElementBase<AsyncValue<T>>::ValueElementBase;

    // Awaits the next settled value (data or error) and yields the data or throws the error.
    QCoro::Task<T> future() {
        // Holds the element alive for as long as this coroutine is suspended.
        auto self = std::static_pointer_cast<AsyncElementBase<T>>(this->shared_from_this());
        // Waking is queued, so the entry may have changed again before the waiter runs. If it
        // settled and was then rebuilt, the waiter finds it loading, takes a new slot and waits
        // once more. The same happens when a holder sets a loading state, which wakes waiters too.
        while (true) {
            self->ensureBuilt();
            const auto& current = self->current();
            // Checked before the value, so a waiter woken by a release gets this error even if the
            // entry held data.
            if (self->disposed()) throw std::runtime_error("entry was released before it had a value");
            if (current && !current->isLoading()) co_return current->requireValue();
            // A named copy is needed: a temporary slot cannot be awaited, and the element drops
            // its own copy when it wakes the waiters.
            auto settled = self->nextSettle();
            co_await settled;
        }
    }

    // Publishes a settled value and wakes every waiter on the event loop.
    void settle(AsyncValue<T> value) {
        // The value goes first, because without an application object the waiters resume inside
        // `wakeWaiters` and must find it there.
        this->setValue(std::move(value));
        wakeWaiters();
    }

protected:
    // The slot filled by the next settle or release; made when someone waits.
    OneShot<> nextSettle() {
        if (!_settled) _settled.emplace();
        return *_settled;
    }
    void wakeWaiters() {
        // The member is emptied before the slot is filled. A waiter that resumes at once and waits
        // again then gets a fresh slot instead of the filled one.
        if (auto settled = std::exchange(_settled, std::nullopt)) settled->set();
    }
    void onDisposed() override {
        // Raising the generation drops the outcome of a task still running; waking then lets
        // `future()` end with its error instead of waiting forever.
        ++_generation;
        wakeWaiters();
    }
    // Starts `task` and settles with its outcome unless a newer build or a release came first.
    void runTask(QCoro::Task<T> task) {
        // If a first build takes number 1 and a rebuild takes 2, the first task finishing late
        // compares 1 with 2 and its outcome is dropped, whichever order they end in.
        const auto generation = ++_generation;
        auto self = std::static_pointer_cast<AsyncElementBase<T>>(this->shared_from_this());
        // The lambda captures nothing and takes all it needs as parameters, which are kept in the
        // coroutine frame. The lambda object itself is gone after this statement, so captures
        // would dangle once the task suspends.
        [](std::shared_ptr<AsyncElementBase<T>> self, QCoro::Task<T> task, std::uint64_t generation) -> QCoro::Task<> {
            std::optional<AsyncValue<T>> outcome;
            try {
                outcome = AsyncValue<T>::data(co_await task);
            } catch (...) {
                outcome = AsyncValue<T>::error(AsyncError::fromCurrentException());
            }
            if (self->_disposed || generation != self->_generation) co_return;
            // Read after the wait, so the outcome is combined with the value current now, not with
            // the one from when the task began.
            const auto& prev = self->current();
            self->settle(prev ? outcome->withPrevious(*prev) : *outcome);
        }(self, std::move(task), generation);
    }
    // The loading state of a rebuild keeps the previous data.
    void startLoading() {
        const auto& prev = this->current();
        this->setValue(prev ? AsyncValue<T>::loading().withPrevious(*prev) : AsyncValue<T>::loading());
    }

    // Empty while nobody waits, so settling without waiters costs no slot.
    std::optional<OneShot<>> _settled;
    std::uint64_t _generation = 0;
};

// FutureProvider<T>: a value computed by a coroutine; its state is AsyncValue<T>.
template <class T>
class FutureElement : public AsyncElementBase<T> {
public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    FutureElement(Container& c, const ProviderBase& p, Builder b) : AsyncElementBase<T>(c, p), _builder(std::move(b)) {}

protected:
    void build(Ref& ref) override {
        // Must precede the builder: its coroutine starts at once and may finish without
        // suspending, in which case `runTask` settles right here and a later loading state would
        // hide the result.
        this->startLoading();
        try {
            this->runTask(_builder(ref));
        } catch (...) {
            // Reached when the builder throws before it hands back a task; errors inside the
            // coroutine are caught in `runTask`.
            this->settle(AsyncValue<T>::error(AsyncError::fromCurrentException()));
        }
    }

private:
    Builder _builder;
};

template <class T>
class FutureProvider : public detail::TypedProvider<FutureProvider<T>, AsyncValue<T>, FutureElement<T>> {
    using Base = detail::TypedProvider<FutureProvider<T>, AsyncValue<T>, FutureElement<T>>;

public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    FutureProvider(QString name, Lifetime lifetime, Builder builder) : Base(std::move(name), lifetime), _builder(std::move(builder)) {}

    std::shared_ptr<ElementBase> createElement(Container& c) const override {
        return std::make_shared<FutureElement<T>>(c, *this, _builder);
    }
    Override overrideWithValue(T value) const {
        // The value still passes through a coroutine, so observers see loading and then data, as
        // with a real builder, but both within one build because nothing suspends.
        return overrideWith([value](Ref&) -> QCoro::Task<T> { co_return value; });
    }
    Override overrideWith(Builder builder) const {
        return Override{this, [this, builder](Container& c) { return std::make_shared<FutureElement<T>>(c, *this, builder); }};
    }

private:
    Builder _builder;
};

// AsyncNotifier<S>: a state holder whose first state comes from a coroutine.
template <class N>
class AsyncNotifierElement;

template <class S>
class AsyncNotifier {
public:
    using State = S;
    virtual ~AsyncNotifier() = default;

    // The holder keeps no copy of its state but reads the element's, so this works only after the
    // first build has attached it.
    const AsyncValue<S>& state() const { return _element->current().value(); }
    // Does nothing before the first build or after disposal, when `_settle` is empty; unlike in
    // Notifier, the value is then not kept.
    void setState(AsyncValue<S> next) {
        if (_settle) _settle(std::move(next));
    }
    Ref& ref() const { return *_ref; }
    bool mounted() const { return _ref && _ref->mounted(); }
    // Awaits the first settled state.
    QCoro::Task<S> future() { return _element->future(); }

    virtual QCoro::Task<S> build(Ref& ref) = 0;

private:
    template <class N>
    friend class AsyncNotifierElement;
    std::shared_ptr<Ref> _ref;
    // Not owning: the element holds the holder through a shared pointer, and one back would keep
    // both alive.
    AsyncElementBase<S>* _element = nullptr;
    std::function<void(AsyncValue<S>)> _settle;
};

template <class N>
class AsyncNotifierElement : public AsyncElementBase<typename N::State> {
public:
    using S = typename N::State;
    using Factory = std::function<std::shared_ptr<N>()>;
    AsyncNotifierElement(Container& c, const ProviderBase& p, Factory f) : AsyncElementBase<S>(c, p), _factory(std::move(f)) {}

    std::shared_ptr<N> notifier() {
        this->ensureBuilt();
        return _notifier;
    }

protected:
    void build(Ref& ref) override {
        if (!_notifier) {
            _notifier = _factory();
            _notifier->_element = this;
            _notifier->_settle = [this](AsyncValue<S> next) {
                ++this->_generation;  // a state set by the holder wins over a build still running
                this->settle(std::move(next));
            };
        }
        _notifier->_ref = this->_ref;
        // Both the ref and a current value exist before the holder's `build` starts, so its
        // coroutine can use `ref()` and `state()` from its first step.
        this->startLoading();
        try {
            this->runTask(_notifier->build(ref));
        } catch (...) {
            this->settle(AsyncValue<S>::error(AsyncError::fromCurrentException()));
        }
    }
    void onDisposed() override {
        // The base step is still needed here: it drops a running build and releases those waiting
        // in `future()`.
        AsyncElementBase<S>::onDisposed();
        if (_notifier) _notifier->_settle = nullptr;
    }

private:
    Factory _factory;
    std::shared_ptr<N> _notifier;
};

template <class N>
class AsyncNotifierProvider
    : public detail::TypedProvider<AsyncNotifierProvider<N>, AsyncValue<typename N::State>, AsyncNotifierElement<N>> {
    using Base = detail::TypedProvider<AsyncNotifierProvider<N>, AsyncValue<typename N::State>, AsyncNotifierElement<N>>;

public:
    using Factory = std::function<std::shared_ptr<N>()>;
    AsyncNotifierProvider(QString name, Lifetime lifetime, Factory factory = [] { return std::make_shared<N>(); })
        : Base(std::move(name), lifetime), _factory(std::move(factory)) {}

    std::shared_ptr<ElementBase> createElement(Container& c) const override {
        return std::make_shared<AsyncNotifierElement<N>>(c, *this, _factory);
    }
    std::shared_ptr<N> notifierOf(const std::shared_ptr<AsyncNotifierElement<N>>& el) const { return el->notifier(); }

private:
    Factory _factory;
};

// ---- Streams --------------------------------------------------------------------------------------

// Where a stream entry's builder pushes values; pushes after a rebuild or release are ignored.
template <class T>
class StreamSink {
public:
    void add(T value) const {
        // The locked pointer also keeps the function alive during the call, so an observer that
        // causes a rebuild cannot destroy it while it runs.
        if (auto push = _push.lock()) (*push)(AsyncValue<T>::data(std::move(value)));
    }
    void addError(AsyncError error) const {
        if (auto push = _push.lock()) (*push)(AsyncValue<T>::error(std::move(error)));
    }

private:
    template <class>
    friend class StreamElement;
    std::weak_ptr<std::function<void(AsyncValue<T>)>> _push;
};

template <class T>
class StreamElement : public AsyncElementBase<T> {
public:
    using Builder = std::function<void(Ref&, StreamSink<T>)>;
    StreamElement(Container& c, const ProviderBase& p, Builder b) : AsyncElementBase<T>(c, p), _builder(std::move(b)) {}

protected:
    void build(Ref& ref) override {
        this->startLoading();
        // Replacing the pointer drops the element's hold on the function of the previous build, so
        // sinks handed out then can no longer lock it. This is what separates builds here; the
        // generation counter guards only tasks.
        _push = std::make_shared<std::function<void(AsyncValue<T>)>>([this](AsyncValue<T> v) {
            const auto& prev = this->current();
            this->settle(prev ? std::move(v).withPrevious(*prev) : std::move(v));
        });
        StreamSink<T> sink;
        // The sink gets a weak reference, so a source that keeps it does not hold the function,
        // and must be connected before the builder, which may push at once.
        sink._push = _push;
        try {
            _builder(ref, sink);
        } catch (...) {
            this->settle(AsyncValue<T>::error(AsyncError::fromCurrentException()));
        }
    }
    void onDisposed() override {
        // Cut before the waiters are woken, so a push made by one of them already goes nowhere.
        _push.reset();
        AsyncElementBase<T>::onDisposed();
    }

private:
    Builder _builder;
    std::shared_ptr<std::function<void(AsyncValue<T>)>> _push;
};

// StreamProvider<T>: its builder subscribes to a source (cleaning up in ref.onDispose) and pushes
// values into the sink; the state is AsyncValue<T>, loading until the first value.
template <class T>
class StreamProvider : public detail::TypedProvider<StreamProvider<T>, AsyncValue<T>, StreamElement<T>> {
    using Base = detail::TypedProvider<StreamProvider<T>, AsyncValue<T>, StreamElement<T>>;

public:
    using Builder = std::function<void(Ref&, StreamSink<T>)>;
    StreamProvider(QString name, Lifetime lifetime, Builder builder) : Base(std::move(name), lifetime), _builder(std::move(builder)) {}

    std::shared_ptr<ElementBase> createElement(Container& c) const override {
        return std::make_shared<StreamElement<T>>(c, *this, _builder);
    }

private:
    Builder _builder;
};

// Awaits the first settled value of an asynchronous entry (FutureProvider, AsyncNotifierProvider,
// StreamProvider) and yields the data or throws the error.
template <class P>
QCoro::Task<typename P::ValueType::value_type> future(Container& container, const P& p) {
    // The coroutine starts at once, so `container` and `p` are used before the first suspension
    // and need not outlive the call; the element is held by `el` from then on.
    auto el = container.element(p);
    auto settled = el->future();
    co_return co_await settled;
}

// ---- Families ------------------------------------------------------------------------------------

// One entry per argument: `family(arg)` is the provider for that argument, made on first use.
template <class P, class Arg>
class Family {
public:
    using Maker = std::function<std::unique_ptr<P>(const Arg&)>;
    explicit Family(Maker maker) : _maker(std::move(maker)) {}

    // The reference stays valid for the life of the family: members are held by pointer and are
    // not removed. Each distinct argument therefore adds a provider that remains, and equal
    // arguments yield the same object.
    const P& operator()(const Arg& arg) const {
        auto it = _members.find(arg);
        // The maker runs before the insertion, so if it throws, the map is unchanged and the next
        // call tries again.
        if (it == _members.end()) it = _members.emplace(arg, _maker(arg)).first;
        return *it->second;
    }

private:
    Maker _maker;
    mutable std::map<Arg, std::unique_ptr<P>> _members;
};

}  // namespace zarvo::state
