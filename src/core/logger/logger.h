#pragma once

#include "core/logger/log_record.h"
#include "core/logger/printer.h"
#include "core/state/describe.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace zarvo::log {

enum class Category { infrastructure, application, presentation };

// The logging facility's root: one printer and a minimum level. Before any printer is set,
// records go nowhere.
class LogRoot {
public:
    static void setPrinter(std::shared_ptr<Printer> printer);
    static std::shared_ptr<Printer> printer();
    static void setLevel(Level level);
    static Level level();
    static void dispatch(Level level, const QString& loggerName, const QString& message,
                         std::optional<QString> error, std::optional<QString> stackTrace);
};

// A named logger.
class Logger {
public:
    explicit Logger(QString name, Category category = Category::application)
        : _name(std::move(name)), _category(category) {}

    const QString& name() const { return _name; }
    Category category() const { return _category; }

    void log(Level level, const QString& message, std::optional<QString> error = std::nullopt,
             std::optional<QString> stackTrace = std::nullopt) const;
    void debug(const QString& m, std::optional<QString> e = std::nullopt, std::optional<QString> s = std::nullopt) const {
        log(Level::Debug, m, std::move(e), std::move(s));
    }
    void info(const QString& m, std::optional<QString> e = std::nullopt, std::optional<QString> s = std::nullopt) const {
        log(Level::Info, m, std::move(e), std::move(s));
    }
    void warning(const QString& m, std::optional<QString> e = std::nullopt, std::optional<QString> s = std::nullopt) const {
        log(Level::Warning, m, std::move(e), std::move(s));
    }
    void error(const QString& m, std::optional<QString> e = std::nullopt, std::optional<QString> s = std::nullopt) const {
        log(Level::Error, m, std::move(e), std::move(s));
    }
    // Logs the text of a caught exception as the record's error.
    void error(const QString& m, const std::exception_ptr& e, std::optional<QString> s = std::nullopt) const;
    void warning(const QString& m, const std::exception_ptr& e, std::optional<QString> s = std::nullopt) const;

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
