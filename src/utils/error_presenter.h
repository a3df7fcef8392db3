#pragma once

#include "core/http_client/http_failure.h"
#include "core/model/error_object.h"
#include "core/model/failure.h"
#include "core/model/text_lookup.h"

#include <QString>

#include <memory>

namespace zarvo {

class Translations;

// The dotted-key lookup of a text tree for presenting failures; a key the tree does not hold as a
// plain text reads as the key itself.
TextLookup textLookup(std::shared_ptr<const Translations> translations);

// The title and detail of a failed HTTP request.
class DioExceptionPresenter {
public:
    static ErrorPair present(const HttpFailure& failure, const TextLookup& texts);
};

// Turns any error into the localised title and detail that alerts and toasts show. Never fails.
class ErrorPresenter {
public:
    // A remote call error with a message shows that message; an unexpected failure shows the error
    // it wraps (the innermost); a failure presents itself; an HTTP failure by its kind; anything
    // else is "Unexpected error" with the error's text form as detail.
    static ErrorPair errorToPair(const ErrorObject& error, const TextLookup& texts);
    // The title alone, for toasts.
    static QString presentShortError(const ErrorObject& error, const TextLookup& texts);
    // For an alert: the caller's action as title; the error's title, then a line feed and its
    // detail when it has one, as message.
    static ErrorPair presentError(const ErrorObject& error, const QString& action, const TextLookup& texts);

    template <class E>
        requires(!std::same_as<E, ErrorObject>)
    static ErrorPair errorToPair(const E& error, const TextLookup& texts) {
        return errorToPair(ErrorObject(error), texts);
    }
    template <class E>
        requires(!std::same_as<E, ErrorObject>)
    static QString presentShortError(const E& error, const TextLookup& texts) {
        return presentShortError(ErrorObject(error), texts);
    }
    template <class E>
        requires(!std::same_as<E, ErrorObject>)
    static ErrorPair presentError(const E& error, const QString& action, const TextLookup& texts) {
        return presentError(ErrorObject(error), action, texts);
    }
};

}  // namespace zarvo
