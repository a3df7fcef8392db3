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

}  // namespace zarvo
