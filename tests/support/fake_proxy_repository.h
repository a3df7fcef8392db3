#pragma once

// The proxies area's way to the core, faked for tests and pictures: the outbound group and the
// main groups as the test sets them; selections and URL tests are recorded, not applied.

#include "features/proxy/data/proxy_repository.h"

#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zarvo::test {

class FakeProxyRepository final : public ProxyRepository {
public:
    using Group = std::optional<tcore::OutboundGroup>;
    using Shared = std::shared_ptr<const tcore::OutboundGroup>;

    // What every new listener of watchProxies gets at once (none: nothing until publish()).
    std::optional<tcore::OutboundGroup> group;
    // Set: watchProxies ends at once without values, as a core without the group stream.
    bool noGroupStream = false;
    // Set: what every listener of watchActiveProxies gets at once; none: that stream ends at once.
    std::optional<std::vector<tcore::OutboundGroup>> activeGroups;

    // "group>outbound" of each selection asked for, and the group of each URL test.
    QStringList selections;
    QStringList urlTests;

    CoreStream<ProxyResult<Shared>> watchProxies() override {
        if (noGroupStream) return CoreStream<ProxyResult<Shared>>::empty();
        return CoreStream<ProxyResult<Shared>>([this](StreamObserver<ProxyResult<Shared>> observer) {
            const int id = ++_nextId;
            _observers[id] = observer;
            if (group && observer.onData) observer.onData(ProxyResult<Shared>(std::make_shared<const tcore::OutboundGroup>(*group)));
            return state::Subscription([this, id] { _observers.erase(id); });
        });
    }
    CoreStream<ProxyResult<std::vector<tcore::OutboundGroup>>> watchActiveProxies() override {
        using Active = ProxyResult<std::vector<tcore::OutboundGroup>>;
        if (!activeGroups) return CoreStream<Active>::empty();
        return CoreStream<Active>([groups = *activeGroups](StreamObserver<Active> observer) {
            if (observer.onData) observer.onData(Active(groups));
            return state::Subscription();
        });
    }
    QCoro::Task<ProxyResult<void>> selectProxy(QString groupTag, QString outboundTag) override {
        selections << groupTag + QLatin1Char('>') + outboundTag;
        co_return ProxyResult<void>();
    }
    QCoro::Task<ProxyResult<void>> urlTest(QString groupTag) override {
        urlTests << groupTag;
        co_return ProxyResult<void>();
    }

    // Sends `value` to every listener of watchProxies (the held `group` stays as it is).
    void publish(const ProxyResult<Group>& value) {
        ProxyResult<Shared> shared = value ? ProxyResult<Shared>(*value ? std::make_shared<const tcore::OutboundGroup>(**value) : Shared())
                                           : ProxyResult<Shared>(std::unexpected(value.error()));
        const auto observers = _observers;
        for (const auto& [id, observer] : observers)
            if (observer.onData) observer.onData(shared);
    }
    bool listening() const { return !_observers.empty(); }

private:
    int _nextId = 0;
    std::map<int, StreamObserver<ProxyResult<Shared>>> _observers;
};

}  // namespace zarvo::test
