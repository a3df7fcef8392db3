#pragma once

#include "core/logger/logger.h"
#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/core_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class TavrikCoreService;

// What the profile repository asks of the core: take an option document, check a profile's new
// content (writing the accepted configuration to the profile's file) and expand a profile's file
// into the full configuration. A refusal comes back as the core's text; an error raised instead of
// an answer as a raised CoreError.
class ProfileCore {
public:
    virtual ~ProfileCore() = default;
    virtual QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options) = 0;
    virtual QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath) = 0;
    virtual QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path) = 0;
    // After a validation, which sent the validated profile's options: a running core gets the
    // options of the running connection back. Never fails; a refusal is logged.
    virtual QCoro::Task<> restoreRunningOptions() = 0;
};

// The core service in that role.
class TavrikProfileCore final : public ProfileCore, private log::InfraLogger<TavrikProfileCore> {
public:
    // The options the running connection gave the core (none before the first connect); may throw.
    using RunningOptions = std::function<std::optional<SingboxConfigOption>()>;

    explicit TavrikProfileCore(std::shared_ptr<TavrikCoreService> service, RunningOptions runningOptions = {})
        : _service(std::move(service)), _runningOptions(std::move(runningOptions)) {}
    QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options) override;
    QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath) override;
    QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path) override;
    QCoro::Task<> restoreRunningOptions() override;

private:
    std::shared_ptr<TavrikCoreService> _service;
    RunningOptions _runningOptions;
};

}  // namespace zarvo
