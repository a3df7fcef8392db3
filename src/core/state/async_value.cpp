/*
 * Turns a caught exception into text, and into an AsyncError that keeps the original exception so
 * that rethrow can raise it again with its own type. An error that holds only a message is raised
 * as std::runtime_error.
 */
#include "core/state/async_value.h"

#include <QCoreApplication>

namespace zarvo::state {

QString exceptionText(const std::exception_ptr& e) {
    // Rethrowing a null pointer is undefined behaviour, so null is answered first.
    if (!e) return QStringLiteral("null");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (const QString& s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

AsyncError AsyncError::fromCurrentException(QString stackTrace) {
    return fromException(std::current_exception(), std::move(stackTrace));
}

AsyncError AsyncError::fromException(std::exception_ptr e, QString stackTrace) {
    AsyncError err;
    err.message = exceptionText(e);
    err.exception = std::move(e);
    err.stackTrace = std::move(stackTrace);
    return err;
}

void AsyncError::rethrow() const {
    if (exception) std::rethrow_exception(exception);
    throw std::runtime_error(message.toStdString());
}

}  // namespace zarvo::state
