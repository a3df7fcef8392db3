/*
 * Builds the service from kept-alive container entries: the endpoints, the access notifier and the
 * files. The service gets two callbacks, one to find its folder and one to report access, and both
 * check on each call that their target still exists.
 */
#include "features/tolvane/notifier/tolvane_providers.h"

#include "core/directories/app_directories.h"
#include "core/state/entry_link.h"

namespace zarvo {

const state::Provider<TolvaneEndpoints> tolvaneEndpointsProvider(QStringLiteral("tolvaneEndpointsProvider"),
                                                                 state::Lifetime::keepAlive,
                                                                 [](state::Ref&) { return TolvaneEndpoints::builtIn(); });

const state::NotifierProvider<ZarvoAccessNotifier> zarvoAccessProvider(QStringLiteral("zarvoAccessProvider"),
                                                                       state::Lifetime::keepAlive);

const state::Provider<std::shared_ptr<TolvaneService>> tolvaneServiceProvider(
    QStringLiteral("tolvaneServiceProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const state::EntryLink link(ref);
        // Asked anew on each call, because the directories may still be loading when the service
        // is created. Until they are loaded, or once the entry is gone, there is no folder.
        auto folder = [link]() -> std::optional<QString> {
            if (!link.alive()) return std::nullopt;
            const auto& directories = link.read(appDirectoriesProvider);
            if (!directories.hasValue()) return std::nullopt;
            return directories.requireValue().baseDir;
        };
        auto access = ref.container().notifier(zarvoAccessProvider);
        // Weak, so the callback does not extend the notifier's life; a value that arrives after it
        // is gone or unmounted is dropped.
        std::weak_ptr<ZarvoAccessNotifier> weakAccess = access;
        return std::make_shared<TolvaneService>(TolvaneService::Deps{
            std::make_shared<TolvaneFiles>(std::move(folder)), ref.read(tolvaneEndpointsProvider),
            [weakAccess](ZarvoAccess value) {
                if (auto holder = weakAccess.lock(); holder && holder->mounted()) holder->set(value);
            }});
    });

}  // namespace zarvo
