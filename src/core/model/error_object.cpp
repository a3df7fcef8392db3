/*
 * Wraps caught exceptions as error objects and gives the text forms of pairs and optional values,
 * where absence prints as null.
 */
#include "core/model/error_object.h"

namespace zarvo {

ErrorObject ErrorObject::fromException(const std::exception_ptr& exception) {
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (const ErrorObject& thrown) {
            return thrown;
        } catch (...) {
        }
    }
    ErrorObject error;
    // Fill _impl directly: the templated constructor passes an exception_ptr back to this function
    // and would recurse. A null exception is stored too.
    error._impl = std::make_shared<Model<std::exception_ptr>>(exception);
    return error;
}

QString ErrorPair::toString() const {
    return QStringLiteral("ErrorPair(type: ") + type + QStringLiteral(", message: ") + textOrNull(message) +
           QLatin1Char(')');
}

QString textOrNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

QString textOrNull(const std::optional<ErrorObject>& error) {
    return error ? error->toString() : QStringLiteral("null");
}

}  // namespace zarvo
