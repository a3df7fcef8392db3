/*
 * Creates one shared client, sets its time limits, then ties its proxy port to a preference, so
 * that later port changes reach the same client instead of requiring a new one.
 */
#include "core/http_client/http_client_provider.h"

#include "core/app_info/app_info.h"
#include "core/preferences/config_options.h"

namespace zarvo {

const state::Provider<std::shared_ptr<DioHttpClient>> httpClientProvider(
    QStringLiteral("httpClientProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const AppInfoEntity info = ref.watch(appInfoProvider).requireValue();
        auto client = std::make_shared<DioHttpClient>(std::chrono::seconds(15), info.userAgent());
        client->setTotalLimit(sharedTotalLimit);
        // The listener holds only a weak reference; a shared one in its capture would keep the
        // client alive for as long as the listener exists.
        std::weak_ptr<DioHttpClient> weak = client;
        ref.listen(
            ConfigOptions::mixedPort,
            [weak](const std::optional<int>&, const int& port) {
                // Once the client is destroyed, the lock gives null and the port change is
                // dropped.
                if (auto c = weak.lock()) c->setProxyPort(port);
            },
            /*fireImmediately=*/true);
        return client;
    });

}  // namespace zarvo
