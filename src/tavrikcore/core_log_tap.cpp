/*
 * Subscribes to a core client's log stream and hands each message to the app log and the buffer.
 * Levels are translated both ways: the app's setting for the request, the message's level for the
 * log line. The app log's level filters only the lines written there; the buffer takes every
 * message received. The handlers hold the tap weakly, while the registry keeps the stream running.
 */
#include "tavrikcore/core_log_tap.h"

namespace zarvo {

tcore::LogLevel CoreLogTap::coreLevelOf(LogLevel level) {
    switch (level) {
    case LogLevel::trace: return tcore::TRACE;
    case LogLevel::debug: return tcore::DEBUG;
    case LogLevel::info: return tcore::INFO;
    case LogLevel::warn: return tcore::WARNING;
    case LogLevel::error: return tcore::ERROR;
    case LogLevel::fatal:
    case LogLevel::panic: return tcore::FATAL;
    }
    // Reached only by a value outside the enumerators above.
    return tcore::WARNING;
}

log::Level CoreLogTap::appLevelOf(tcore::LogLevel level) {
    switch (level) {
    case tcore::WARNING: return log::Level::Warning;
    case tcore::ERROR:
    case tcore::FATAL: return log::Level::Error;
    default: return log::Level::Debug;  // TRACE, DEBUG, INFO, and a level this build does not know
    }
}

void CoreLogTap::follow(CoreListenerRegistry& registry, const QString& clientName,
                        const std::shared_ptr<CoreClient>& client, LogLevel level) {
    tcore::LogRequest request;
    request.set_level(coreLevelOf(level));
    // Needs a tap owned by a shared_ptr; otherwise this pointer is empty and each message is
    // dropped.
    std::weak_ptr<CoreLogTap> weak = weak_from_this();
    // A client named "fg" gets the key "fgLogListener", so following the same name again replaces
    // its stream, for instance to change the level.
    registry.listenSingle(clientName + QStringLiteral("LogListener"),
                    [weak, client, request](const CoreListenerRegistry::ErrorHandler& streamError) {
                        StreamHandlers<tcore::LogMessage> handlers;
                        handlers.onData = [weak](tcore::LogMessage message) {
                            if (auto self = weak.lock()) self->received(std::move(message));
                        };
                        handlers.onError = [streamError](const GrpcError& error) { streamError(ErrorObject(error)); };
                        return holdingStream(client->logListener(request, std::move(handlers)));
                    });
}

void CoreLogTap::received(tcore::LogMessage message) {
    const auto level = appLevelOf(message.level());
    // Below the app log's level (the core's own lines at the default level) a line costs nothing
    // here: no text is made.
    if (level >= log::LogRoot::level()) {
        const QString text = QString::fromStdString(message.message());
        // A two-line message becomes two entries in the app log but stays one in the buffer.
        for (const auto& line : text.split(QLatin1Char('\n'))) _log.log(level, line);
    }
    // Moved only now, since the level and text are read from it above.
    _buffer.add(std::move(message));
}

}  // namespace zarvo
