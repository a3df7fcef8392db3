/*
 * Puts the log files and the core's log behind results instead of exceptions: preparing and
 * clearing catch whatever is thrown and return it as a LogFailure, and the stream turns a core
 * error into one failed item followed by its end.
 */
#include "features/log/data/log_repository.h"

#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

QCoro::Task<LogResult<void>> LogRepositoryImpl::init() {
    try {
        _paths.prepareFiles();
    } catch (...) {
        co_return std::unexpected(LogFailure::unexpected(ErrorObject::fromCurrentException()));
    }
    co_return LogResult<void>{};
}

CoreStream<LogResult<LogSnapshot>> LogRepositoryImpl::watchLogs() {
    // The stream holds copies of the service pointer and the logger instead of `this`, so it can
    // be listened to after the repository is gone.
    auto core = _core;
    const auto log = logger();
    return CoreStream<LogResult<LogSnapshot>>([core, log](StreamObserver<LogResult<LogSnapshot>> observer) {
        return core->watchLogs().listen({
            [observer](CoreLogView messages) {
                if (!observer.onData) return;
                // The snapshot takes the message view with it, and each call of entries() parses
                // the whole view again.
                observer.onData(LogSnapshot([messages = std::move(messages)] {
                    std::vector<LogEntity> entries;
                    entries.reserve(messages->size());
                    for (const auto& message : *messages) entries.push_back(parseLogProto(message));
                    return entries;
                }));
            },
            [observer, log](const ErrorObject& error) {
                log.warning(QStringLiteral("error watching logs"), error.toString());
                // The failure goes out before the end, so a listener learns why the log stopped.
                if (observer.onData) observer.onData(std::unexpected(LogFailure::unexpected(error)));
                if (observer.onDone) observer.onDone();
            },
            [observer] {
                if (observer.onDone) observer.onDone();
            },
        });
    });
}

QCoro::Task<LogResult<void>> LogRepositoryImpl::clearLogs() {
    try {
        _core->clearLogs();
    } catch (...) {
        co_return std::unexpected(LogFailure::unexpected(ErrorObject::fromCurrentException()));
    }
    co_return LogResult<void>{};
}

const state::Provider<std::shared_ptr<LogRepository>> logRepositoryProvider(
    QStringLiteral("logRepositoryProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<LogRepository> {
        return std::make_shared<LogRepositoryImpl>(ref.watch(tavrikCoreServiceProvider), ref.watch(logPathResolverProvider));
    });

}  // namespace zarvo
