#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/model/log_entity.h"
#include "features/log/model/log_failure.h"
#include "tavrikcore/core_stream.h"
#include "tavrikcore/tavrik_core_service.h"

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zarvo {

template <class T>
using LogResult = std::expected<T, LogFailure>;

// One update of the core's log: its entries, oldest first, parsed when asked for. The core
// publishes its whole buffer on every message; only the updates a reader keeps are parsed.
class LogSnapshot {
public:
    using Parse = std::function<std::vector<LogEntity>()>;
    explicit LogSnapshot(Parse parse) : _parse(std::move(parse)) {}
    static LogSnapshot of(std::vector<LogEntity> entries) {
        return LogSnapshot([entries = std::move(entries)] { return entries; });
    }
    std::vector<LogEntity> entries() const { return _parse ? _parse() : std::vector<LogEntity>{}; }

private:
    Parse _parse;
};

// The log files and the core's log.
class LogRepository {
public:
    virtual ~LogRepository() = default;
    // Creates the folder when missing and empties (or creates) "box.log" and "app.log".
    virtual QCoro::Task<LogResult<void>> init() = 0;
    // The core's log buffer on every change; an error of the core's stream arrives as one failure
    // (logged) and ends the stream. Ends at once while the core is not set up.
    virtual CoreStream<LogResult<LogSnapshot>> watchLogs() = 0;
    // Empties the core's buffer; publishes nothing and leaves the files alone.
    virtual QCoro::Task<LogResult<void>> clearLogs() = 0;
};

class LogRepositoryImpl final : public LogRepository, private log::InfraLogger<LogRepositoryImpl> {
public:
    LogRepositoryImpl(std::shared_ptr<TavrikCoreService> core, LogPathResolver paths)
        : _core(std::move(core)), _paths(std::move(paths)) {}

    QCoro::Task<LogResult<void>> init() override;
    CoreStream<LogResult<LogSnapshot>> watchLogs() override;
    QCoro::Task<LogResult<void>> clearLogs() override;

private:
    std::shared_ptr<TavrikCoreService> _core;
    LogPathResolver _paths;
};

// The repository over the one core service and the working folder (kept alive). The start-up's
// "logs repository" row prepares the files.
extern const state::Provider<std::shared_ptr<LogRepository>> logRepositoryProvider;

}  // namespace zarvo
