/*
 * Supplies the preferences file's path and opens the store found there, handing the result out as
 * a shared pointer. The path is read through its own provider, so overriding that one redirects
 * the opening too.
 */
#include "core/preferences/shared_preferences_provider.h"

#include "core/logger/logger.h"

#include <stdexcept>

namespace zarvo {

const state::Provider<QString> preferencesFilePathProvider(
    QStringLiteral("preferencesFilePathProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return PreferencesStore::defaultPath(); });

const state::FutureProvider<std::shared_ptr<PreferencesStore>> sharedPreferencesProvider(
    QStringLiteral("sharedPreferencesProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<PreferencesStore>> {
        const log::Logger logger(QStringLiteral("preferences"), log::Category::infrastructure);
        logger.debug(QStringLiteral("initializing preferences"));
        auto store = PreferencesStore::open(ref.read(preferencesFilePathProvider));
        if (!store) {
            logger.error(QStringLiteral("error initializing preferences"), store.error());
            // The task yields only a store, so a failed open leaves it as an exception that
            // carries the logged text.
            throw std::runtime_error(store.error().toStdString());
        }
        co_return *store;
    });

}  // namespace zarvo
