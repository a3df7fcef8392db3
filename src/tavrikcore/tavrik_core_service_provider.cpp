#include "tavrikcore/tavrik_core_service_provider.h"

namespace zarvo {

const state::Provider<TavrikCoreService::Options> tavrikCoreServiceOptionsProvider(
    QStringLiteral("tavrikCoreServiceOptionsProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return TavrikCoreService::Options{}; });

const state::Provider<std::shared_ptr<TavrikCoreService>> tavrikCoreServiceProvider(
    QStringLiteral("tavrikCoreServiceProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        auto service = TavrikCoreService::create(ref.container(), ref.read(tavrikCoreServiceOptionsProvider));
        ref.onDispose([weak = std::weak_ptr<TavrikCoreService>(service)] {
            if (auto alive = weak.lock()) alive->detach();
        });
        return service;
    });

}  // namespace zarvo
