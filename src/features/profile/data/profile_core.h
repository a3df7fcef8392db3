#pragma once

#include "singbox/model/singbox_config_option.h"
#include "tavrikcore/core_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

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
};

// The core service in that role.
class TavrikProfileCore final : public ProfileCore {
public:
    explicit TavrikProfileCore(std::shared_ptr<TavrikCoreService> service) : _service(std::move(service)) {}
    QCoro::Task<CoreResult<void>> changeOptions(SingboxConfigOption options) override;
    QCoro::Task<CoreResult<void>> validateConfigByPath(QString path, QString tempPath) override;
    QCoro::Task<CoreResult<QString>> generateFullConfigByPath(QString path) override;

private:
    std::shared_ptr<TavrikCoreService> _service;
};

}  // namespace zarvo
