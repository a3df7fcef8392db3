#pragma once

#include "core/model/failure.h"
#include "core/state/async_value.h"
#include "core/state/describe.h"

#include <QString>

#include <concepts>
#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <typeinfo>
#include <variant>

namespace zarvo {

template <class T>
struct IsStdVariant : std::false_type {};
template <class... Ts>
struct IsStdVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
struct IsStdExpected : std::false_type {};
template <class T, class E>
struct IsStdExpected<std::expected<T, E>> : std::true_type {};

// Any error object: a failure value, an error of the HTTP client, a caught exception, a text. It
// keeps the original value (reach it with `as<T>()`), its text form, value equality with errors of
// the same type, and what its markers say (see failure.h). Error reporting and the error
// presenter judge errors through it, whatever area they come from.
class ErrorObject {
public:
    // An outcome (std::expected) is no error: excluding it also keeps clang 16 from recursing
    // when it checks whether an outcome holding an ErrorObject can be built from another one.
    template <class T>
        requires(!std::same_as<std::decay_t<T>, ErrorObject> && !IsStdExpected<std::decay_t<T>>::value)
    explicit ErrorObject(T value) {
        using V = std::decay_t<T>;
        if constexpr (IsStdVariant<V>::value) {
            // A bare set of variants stands for the member it holds.
            *this = std::visit([](const auto& member) { return ErrorObject(member); }, value);
        } else if constexpr (std::is_same_v<V, std::exception_ptr>) {
            *this = fromException(value);
        } else if constexpr (std::is_same_v<V, state::AsyncError>) {
            *this = value.exception ? fromException(value.exception) : ErrorObject(value.message);
        } else if constexpr (std::is_convertible_v<V, QString> && !std::is_same_v<V, QString>) {
            _impl = std::make_shared<Model<QString>>(QString(value));
        } else {
            _impl = std::make_shared<Model<V>>(std::move(value));
        }
    }

    // The error a caught exception stands for: a thrown ErrorObject is itself, anything else is
    // kept as the exception.
    static ErrorObject fromException(const std::exception_ptr& exception);
    static ErrorObject fromCurrentException() { return fromException(std::current_exception()); }

    // The text form: the value's own `toString()`, a text as it is, a caught exception's message.
    QString toString() const { return _impl->text(); }
    // The short type name of the original value ("HttpFailure").
    QString typeName() const { return state::shortTypeName(_impl->type()); }

    template <class T>
    const T* as() const {
        return _impl->type() == typeid(T) ? static_cast<const T*>(_impl->address()) : nullptr;
    }
    template <class T>
    bool is() const {
        return as<T>() != nullptr;
    }

    bool isFailure() const { return _impl->isFailure(); }
    bool isExpected() const { return _impl->isExpected(); }
    bool isExpectedMeasured() const { return _impl->isExpectedMeasured(); }
    bool isUnexpected() const { return _impl->isUnexpected(); }
    // For an unexpected failure, the error it wraps (none when it wraps nothing).
    std::optional<ErrorObject> unexpectedError() const { return _impl->unexpectedError(); }
    // The failure's own presentation; none for values that are not failures.
    std::optional<ErrorPair> present(const TextLookup& texts) const { return _impl->present(texts); }
    // For a remote call error (gRPC): the message it carries, when it carries one.
    std::optional<QString> rpcMessage() const { return _impl->rpcMessage(); }

    bool operator==(const ErrorObject& o) const { return _impl == o._impl || _impl->equals(*o._impl); }

private:
    ErrorObject() = default;

    struct Concept {
        virtual ~Concept() = default;
        virtual QString text() const = 0;
        virtual bool equals(const Concept& o) const = 0;
        virtual const std::type_info& type() const = 0;
        virtual const void* address() const = 0;
        virtual bool isFailure() const = 0;
        virtual bool isExpected() const = 0;
        virtual bool isExpectedMeasured() const = 0;
        virtual bool isUnexpected() const = 0;
        virtual std::optional<ErrorObject> unexpectedError() const = 0;
        virtual std::optional<ErrorPair> present(const TextLookup& texts) const = 0;
        virtual std::optional<QString> rpcMessage() const = 0;
    };

    template <class T>
    struct Model final : Concept {
        explicit Model(T v) : value(std::move(v)) {}
        QString text() const override {
            if constexpr (std::is_same_v<T, std::exception_ptr>)
                return state::exceptionText(value);
            else
                return state::describe(value);
        }
        bool equals(const Concept& o) const override {
            if (o.type() != typeid(T)) return false;
            if constexpr (std::equality_comparable<T>)
                return value == *static_cast<const T*>(o.address());
            else
                return false;
        }
        const std::type_info& type() const override { return typeid(T); }
        const void* address() const override { return &value; }
        bool isFailure() const override { return PresentableFailure<T>; }
        bool isExpected() const override { return isExpectedFailure(value); }
        bool isExpectedMeasured() const override { return isExpectedMeasuredFailure(value); }
        bool isUnexpected() const override { return isUnexpectedFailure(value); }
        std::optional<ErrorObject> unexpectedError() const override {
            if constexpr (requires { { value.unexpectedError() } -> std::convertible_to<std::optional<ErrorObject>>; })
                return value.unexpectedError();
            else
                return std::nullopt;
        }
        std::optional<ErrorPair> present(const TextLookup& texts) const override {
            if constexpr (PresentableFailure<T>)
                return presentFailure(value, texts);
            else
                return std::nullopt;
        }
        std::optional<QString> rpcMessage() const override {
            if constexpr (requires { { value.rpcMessage() } -> std::convertible_to<std::optional<QString>>; })
                return value.rpcMessage();
            else
                return std::nullopt;
        }
        T value;
    };

    std::shared_ptr<const Concept> _impl;
};

// The catch-all member of a failure set ("unexpected"): the error that was thrown or returned,
// and the stack trace when one is known. Area members derive from it.
struct UnexpectedFailure {
    std::optional<ErrorObject> error;
    std::optional<QString> stackTrace;

    bool isUnexpected() const { return true; }
    std::optional<ErrorObject> unexpectedError() const { return error; }
    bool operator==(const UnexpectedFailure&) const = default;
};

// "null" for an absent value, else its text form.
QString textOrNull(const std::optional<QString>& text);
QString textOrNull(const std::optional<ErrorObject>& error);

}  // namespace zarvo
