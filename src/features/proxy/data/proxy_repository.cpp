/*
 * Puts the core service's streams and calls into ProxyResult form, so that callers handle failures
 * as values. Both streams pass through asResults, which wraps data and turns a stream error into a
 * last failure value. Both commands await the core's answer and map it with outcome, while
 * anything thrown on the way is caught and returned as the same kind of failure.
 */
#include "features/proxy/data/proxy_repository.h"

#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

namespace {

// Data passes on as success; an error of the core's stream is logged and passes on as the
// unexpected failure, then the stream ends.
template <class T>
CoreStream<ProxyResult<T>> asResults(CoreStream<T> source, log::Logger logger, QString failed) {
    // Nothing is listened to yet: source moves into the lambda, which listens to it when run with
    // an observer.
    return CoreStream<ProxyResult<T>>([source = std::move(source), logger, failed](StreamObserver<ProxyResult<T>> observer) {
        StreamObserver<T> inner;
        inner.onData = [observer](T value) {
            // The handlers may be unset, and calling an empty std::function throws, so each is
            // tested before it is called.
            if (observer.onData) observer.onData(ProxyResult<T>(std::move(value)));
        };
        inner.onError = [observer, logger, failed](const ErrorObject& error) {
            logger.error(failed, error.toString());
            if (observer.onData) observer.onData(std::unexpected(ProxyFailure::unexpected(error)));
            if (observer.onDone) observer.onDone();
        };
        inner.onDone = observer.onDone;
        return source.listen(std::move(inner));
    });
}

// The core's answer: OK, its refusal text, or the error raised instead of an answer.
ProxyResult<void> outcome(const CoreResult<void>& answer) {
    // A refusal text is wrapped in an ErrorObject, so both kinds of error end as the unexpected
    // failure. The last return relies on asRaised being set whenever asFailure gives null.
    if (answer) return {};
    if (const auto* text = answer.error().asFailure()) return std::unexpected(ProxyFailure::unexpected(ErrorObject(*text)));
    return std::unexpected(ProxyFailure::unexpected(*answer.error().asRaised()));
}

}  // namespace

CoreStream<ProxyResult<std::shared_ptr<const tcore::OutboundGroup>>> ProxyRepositoryImpl::watchProxies() {
    return asResults(_core->watchGroup(), logger(), QStringLiteral("error watching proxies"));
}

CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>> ProxyRepositoryImpl::watchActiveProxies() {
    return asResults(_core->watchActiveGroups(), logger(), QStringLiteral("error watching active proxies"));
}

QCoro::Task<ProxyResult<void>> ProxyRepositoryImpl::selectProxy(QString groupTag, QString outboundTag) {
    // The local copy keeps the service alive while the coroutine is suspended, even if the
    // repository is destroyed meanwhile.
    auto core = _core;
    try {
        auto call = core->selectOutbound(std::move(groupTag), std::move(outboundTag));
        const auto answer = co_await call;
        co_return outcome(answer);
    } catch (...) {
        co_return std::unexpected(ProxyFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

QCoro::Task<ProxyResult<void>> ProxyRepositoryImpl::urlTest(QString groupTag) {
    auto core = _core;
    // The try spans both the call and the await, so an exception from either becomes a failure
    // value.
    try {
        auto call = core->urlTest(std::move(groupTag));
        const auto answer = co_await call;
        co_return outcome(answer);
    } catch (...) {
        co_return std::unexpected(ProxyFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

// The lambda's return type is spelled out because make_shared gives a pointer to the
// implementation, while the provider holds the interface.
const state::Provider<std::shared_ptr<ProxyRepository>> proxyRepositoryProvider(
    QStringLiteral("proxyRepositoryProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) -> std::shared_ptr<ProxyRepository> {
        return std::make_shared<ProxyRepositoryImpl>(ref.watch(tavrikCoreServiceProvider));
    });

}  // namespace zarvo
