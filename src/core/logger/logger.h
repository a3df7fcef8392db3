#pragma once

#include "core/logger/log_record.h"
#include "core/logger/printer.h"
#include "core/model/error_object.h"
#include "core/state/describe.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zarvo::log {

enum class Category { infrastructure, application, presentation };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The error a record carries: none for std::nullopt or an empty optional, else the error object of
// the value (a failure, an error of the HTTP client, a caught exception, a text), keeping its kind.
template <class E>
std::optional<ErrorObject> loggedError(E&& error) {
    using V = std::decay_t<E>;
    if constexpr (std::is_same_v<V, std::nullopt_t>) {
        return std::nullopt;
    } else if constexpr (std::is_same_v<V, std::optional<ErrorObject>>) {
        return std::forward<E>(error);
    } else if constexpr (IsOptional<V>::value) {
        if (!error) return std::nullopt;
        return loggedError(*std::forward<E>(error));
    } else if constexpr (std::is_same_v<V, ErrorObject>) {
        return std::forward<E>(error);
    } else {
        return ErrorObject(std::forward<E>(error));
    }
}

// The logging facility's root: one printer and a minimum level. Before any printer is set,
// records go nowhere.
class LogRoot {
public:
    static void setPrinter(std::shared_ptr<Printer> printer);
    static std::shared_ptr<Printer> printer();
    static void setLevel(Level level);
    static Level level();
    static void dispatch(Level level, const QString& loggerName, const QString& message,
                         std::optional<ErrorObject> error, std::optional<QString> stackTrace);
};

// A named logger. A record's error may be any error value (see loggedError): records keep the
// object, so error reporting sees what kind of failure was logged.
class Logger {
public:
    explicit Logger(QString name, Category category = Category::application)
        : _name(std::move(name)), _category(category) {}

    const QString& name() const { return _name; }
    Category category() const { return _category; }

    void log(Level level, const QString& message, std::optional<ErrorObject> error = std::nullopt,
             std::optional<QString> stackTrace = std::nullopt) const;
    void debug(const QString& m) const { log(Level::Debug, m); }
    void info(const QString& m) const { log(Level::Info, m); }
    void warning(const QString& m) const { log(Level::Warning, m); }
    void error(const QString& m) const { log(Level::Error, m); }
    template <class E>
    void debug(const QString& m, E&& e, std::optional<QString> s = std::nullopt) const {
        log(Level::Debug, m, loggedError(std::forward<E>(e)), std::move(s));
    }
    template <class E>
    void info(const QString& m, E&& e, std::optional<QString> s = std::nullopt) const {
        log(Level::Info, m, loggedError(std::forward<E>(e)), std::move(s));
    }
    template <class E>
    void warning(const QString& m, E&& e, std::optional<QString> s = std::nullopt) const {
        log(Level::Warning, m, loggedError(std::forward<E>(e)), std::move(s));
    }
    template <class E>
    void error(const QString& m, E&& e, std::optional<QString> s = std::nullopt) const {
        log(Level::Error, m, loggedError(std::forward<E>(e)), std::move(s));
    }

    // The two static loggers and the error handlers installed at start-up.
    static const Logger& app();
    static const Logger& bootstrap();
    // Handler for errors of the UI toolkit (Qt's message handler for critical and fatal messages).
    static void logToolkitError(const QString& message, bool silent = false, std::optional<QString> stackTrace = std::nullopt);
    // Handler for errors that reach the event loop unhandled; yields true (handled).
    static bool logPlatformError(const QString& error, std::optional<QString> stackTrace = std::nullopt);

private:
    QString _name;
    Category _category;
};

// Categories: a class derives from one of these and gets `logger()`, named after its type.
template <class Derived>
class InfraLogger {
protected:
    Logger logger() const { return Logger(state::shortTypeName(typeid(Derived)), Category::infrastructure); }
};

template <class Derived>
class AppLogger {
protected:
    Logger logger() const { return Logger(state::shortTypeName(typeid(Derived)), Category::application); }
};

template <class Derived>
class PresLogger {
protected:
    Logger logger() const { return Logger(state::shortTypeName(typeid(Derived)), Category::presentation); }
};

}  // namespace zarvo::log
