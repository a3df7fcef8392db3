#pragma once

#include "core/state/describe.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace zarvo::state {

// An error caught from asynchronous work: the exception itself, its text and a stack trace text.
struct AsyncError {
    std::exception_ptr exception;
    QString message;
    QString stackTrace;

    static AsyncError fromCurrentException(QString stackTrace = {});
    static AsyncError fromException(std::exception_ptr e, QString stackTrace = {});
    [[noreturn]] void rethrow() const;

    bool operator==(const AsyncError& o) const {
        return exception == o.exception && message == o.message && stackTrace == o.stackTrace;
    }
};

// The text of any caught exception.
QString exceptionText(const std::exception_ptr& e);

// The state of an asynchronous value: loading, data or error. Loading and error may keep the
// previous data, so that a view can go on showing it.
template <class T>
class AsyncValue {
public:
    using value_type = T;
    struct Loading {};
    struct Data {
        T value;
    };
    struct Error {
        AsyncError error;
    };

    AsyncValue() : _state(Loading{}) {}

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(Data{std::move(value)}); }
    static AsyncValue error(AsyncError e, std::optional<T> previous = std::nullopt) {
        AsyncValue v(Error{std::move(e)});
        v._previous = std::move(previous);
        return v;
    }

    bool isLoading() const { return std::holds_alternative<Loading>(_state); }
    bool hasError() const { return std::holds_alternative<Error>(_state); }
    bool isData() const { return std::holds_alternative<Data>(_state); }
    // Whether a value is at hand: the data, or the previous data kept by a loading or error state.
    bool hasValue() const { return isData() || _previous.has_value(); }

    const T* valueOrNull() const {
        if (const auto* d = std::get_if<Data>(&_state)) return &d->value;
        return _previous ? &*_previous : nullptr;
    }
    const AsyncError* errorOrNull() const {
        if (const auto* e = std::get_if<Error>(&_state)) return &e->error;
        return nullptr;
    }
    // The value; rethrows the error; throws std::logic_error while loading without data.
    const T& requireValue() const {
        if (const auto* d = std::get_if<Data>(&_state)) return d->value;
        if (const auto* e = std::get_if<Error>(&_state)) e->error.rethrow();
        if (_previous) return *_previous;
        throw std::logic_error("value requested while loading");
    }

    // A loading or error state that keeps the value of `previous` when it had one.
    AsyncValue withPrevious(const AsyncValue& previous) const& {
        AsyncValue v = *this;
        return std::move(v).withPrevious(previous);
    }
    // The same without copying this value.
    AsyncValue withPrevious(const AsyncValue& previous) && {
        if (!isData())
            if (const T* p = previous.valueOrNull()) _previous = *p;
        return std::move(*this);
    }

    template <class L, class D, class E>
    auto when(L&& onLoading, D&& onData, E&& onError) const {
        if (const auto* d = std::get_if<Data>(&_state)) return onData(d->value);
        if (const auto* e = std::get_if<Error>(&_state)) return onError(e->error);
        return onLoading();
    }

    QString toString() const {
        const QString type = shortTypeName(typeid(T));
        if (const auto* d = std::get_if<Data>(&_state))
            return QStringLiteral("AsyncData<%1>(value: %2)").arg(type, describe(d->value));
        if (const auto* e = std::get_if<Error>(&_state))
            return QStringLiteral("AsyncError<%1>(error: %2, stackTrace: %3)")
                .arg(type, e->error.message, e->error.stackTrace);
        return QStringLiteral("AsyncLoading<%1>()").arg(type);
    }

    bool operator==(const AsyncValue& o) const {
        if (_state.index() != o._state.index()) return false;
        if (const auto* d = std::get_if<Data>(&_state)) {
            if constexpr (std::equality_comparable<T>) return d->value == std::get<Data>(o._state).value;
            return false;
        }
        if (const auto* e = std::get_if<Error>(&_state)) return e->error == std::get<Error>(o._state).error;
        if constexpr (std::equality_comparable<T>) return _previous == o._previous;
        return false;
    }

private:
    template <class S>
    explicit AsyncValue(S s) : _state(std::move(s)) {}

    std::variant<Loading, Data, Error> _state;
    std::optional<T> _previous;
};

}  // namespace zarvo::state
