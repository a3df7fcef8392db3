#pragma once

#include "core/model/error_object.h"
#include "core/state/describe.h"

#include <QString>

#include <expected>
#include <utility>
#include <variant>

namespace zarvo {

// Why an operation of the core service did not succeed: either its own failure value `F` (a text,
// a connection failure), or an error raised instead of an answer (a failed gRPC call, a client
// read before the set-up) that the caller must handle as an error, not as the failure.
template <class F>
class CoreError {
public:
    static CoreError failure(F value) { return CoreError(std::in_place_index<0>, std::move(value)); }
    static CoreError raised(ErrorObject error) { return CoreError(std::in_place_index<1>, std::move(error)); }

    bool isRaised() const { return _value.index() == 1; }
    // The failure value, or none for a raised error.
    const F* asFailure() const { return std::get_if<0>(&_value); }
    // The raised error, or none for a failure value.
    const ErrorObject* asRaised() const { return std::get_if<1>(&_value); }

    // The failure's or the error's text form.
    QString toString() const {
        if (const auto* f = asFailure()) return state::describe(*f);
        return std::get<1>(_value).toString();
    }

    bool operator==(const CoreError&) const = default;

private:
    template <std::size_t I, class V>
    CoreError(std::in_place_index_t<I> index, V&& value) : _value(index, std::forward<V>(value)) {}

    std::variant<F, ErrorObject> _value;
};

// The outcome of a core operation whose failure is a text.
template <class T>
using CoreResult = std::expected<T, CoreError<QString>>;

}  // namespace zarvo
