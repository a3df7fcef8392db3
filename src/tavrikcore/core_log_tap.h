#pragma once

#include "core/logger/logger.h"
#include "singbox/model/option_enums.h"
#include "tavrikcore/core_client.h"
#include "tavrikcore/core_listener_registry.h"
#include "tavrikcore/core_log_buffer.h"

#include <QString>

#include <memory>

namespace zarvo {

// Taps the core's log: each message goes into the buffer of the newest 300 (published to its
// followers) and, line by line at the matching level, into the app's log. The core writes its own
// log file; in the app's log its warnings and errors stand beside the app's lines, and the rest
// (at tens of thousands of lines a second under a busy core) are debug lines, which the app's log
// leaves out at its usual level. Main thread only; made with `std::make_shared` (its listeners
// hold it weakly).
class CoreLogTap : public std::enable_shared_from_this<CoreLogTap> {
public:
    // Writes the core's lines on `log` (the service's logger).
    explicit CoreLogTap(log::Logger log) : _log(std::move(log)) {}

    // Starts the log listener of `clientName` ("fg", "bg") on `client` under
    // "<clientName>LogListener", asking for messages at `level` and above; replaces a running one.
    void follow(CoreListenerRegistry& registry, const QString& clientName, const std::shared_ptr<CoreClient>& client,
                LogLevel level);
    // One message of the core.
    void received(tcore::LogMessage message);

    // Empties the buffer in place; publishes nothing.
    void clear() { _buffer.clear(); }
    CoreLogView messages() const { return _buffer.messages(); }
    state::ValueStream<CoreLogView>& stream() { return _buffer.stream(); }

    // The level asked of the core for a preference level, and the app's level of a core message
    // (its warnings and errors as such, the rest debug).
    static tcore::LogLevel coreLevelOf(LogLevel level);
    static log::Level appLevelOf(tcore::LogLevel level);

private:
    log::Logger _log;
    CoreLogBuffer _buffer;
};

}  // namespace zarvo
