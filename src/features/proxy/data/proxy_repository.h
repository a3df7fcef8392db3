#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/proxy/model/proxy_failure.h"
#include "tavrikcore/core_stream.h"
#include "tavrikcore/tavrik_core_service.h"

#include "v2/tcore/core.pb.h"

#include <QCoro/QCoroTask>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

template <class T>
using ProxyResult = std::expected<T, ProxyFailure>;

// The one way of the proxies area to the core's outbounds. Streams never end in an error: an
// error of the core's stream arrives as a failure value (and ends the stream, as the core's did).
class ProxyRepository {
public:
    virtual ~ProxyRepository() = default;
    // The outbound group of the running configuration, shared by every reader (never changed);
    // none, a null pointer, when the core reports no group.
    virtual CoreStream<ProxyResult<std::shared_ptr<const tcore::OutboundGroup>>> watchProxies() = 0;
    // The main groups, which carry the outbound in use (possibly none).
    virtual CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>> watchActiveProxies() = 0;
    virtual QCoro::Task<ProxyResult<void>> selectProxy(QString groupTag, QString outboundTag) = 0;
    // Asks the core to measure the delays of a group; new delays arrive through the streams.
    virtual QCoro::Task<ProxyResult<void>> urlTest(QString groupTag) = 0;
};

class ProxyRepositoryImpl final : public ProxyRepository, private log::InfraLogger<ProxyRepositoryImpl> {
public:
    explicit ProxyRepositoryImpl(std::shared_ptr<TavrikCoreService> core) : _core(std::move(core)) {}

    CoreStream<ProxyResult<std::shared_ptr<const tcore::OutboundGroup>>> watchProxies() override;
    CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>> watchActiveProxies() override;
    QCoro::Task<ProxyResult<void>> selectProxy(QString groupTag, QString outboundTag) override;
    QCoro::Task<ProxyResult<void>> urlTest(QString groupTag) override;

private:
    std::shared_ptr<TavrikCoreService> _core;
};

// The repository over the one core service (kept alive).
extern const state::Provider<std::shared_ptr<ProxyRepository>> proxyRepositoryProvider;

}  // namespace zarvo
