/*
 * Passes the profile repository's requests on to the core service and hands its answers back
 * unchanged. Each coroutine first copies the service pointer into its frame, which keeps the
 * service alive while the call is pending.
 */
#include "features/profile/data/profile_core.h"

#include "tavrikcore/tavrik_core_service.h"

namespace zarvo {

QCoro::Task<CoreResult<void>> TavrikProfileCore::changeOptions(SingboxConfigOption options) {
    auto service = _service;
    auto call = service->changeOptions(std::move(options));
    co_return co_await call;
}

QCoro::Task<CoreResult<void>> TavrikProfileCore::validateConfigByPath(QString path, QString tempPath) {
    auto service = _service;
    auto call = service->validateConfigByPath(std::move(path), std::move(tempPath));
    co_return co_await call;
}

QCoro::Task<CoreResult<QString>> TavrikProfileCore::generateFullConfigByPath(QString path) {
    auto service = _service;
    auto call = service->generateFullConfigByPath(std::move(path));
    co_return co_await call;
}

QCoro::Task<> TavrikProfileCore::restoreRunningOptions() {
    auto service = _service;
    const auto& status = service->currentStatus();
    // Options go back only to a core that is started or starting, and only if a source for them
    // was given.
    if (!_runningOptions || !(status.is<CoreStatus::Started>() || status.is<CoreStatus::Starting>())) co_return;
    std::optional<SingboxConfigOption> options;
    try {
        options = _runningOptions();
    } catch (...) {
        // A source that throws ends the restore with a warning, and the core keeps the options it
        // has.
        logger().warning(QStringLiteral("failed to read the running options"), std::current_exception());
        co_return;
    }
    if (!options) co_return;
    auto call = service->changeOptions(std::move(*options));
    const auto changed = co_await call;
    if (!changed) logger().warning(QStringLiteral("failed to restore the running options"), changed.error());
}

}  // namespace zarvo
