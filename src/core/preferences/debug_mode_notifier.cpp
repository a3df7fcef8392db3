/*
 * Keeps the debug flag in a preferences entry that build() creates and update() writes through, so
 * build() must have run before the first update().
 */
#include "core/preferences/debug_mode_notifier.h"

#include "core/model/environment.h"
#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {

const state::NotifierProvider<DebugModeNotifier> debugModeNotifierProvider(QStringLiteral("debugModeNotifierProvider"),
                                                                           state::Lifetime::keepAlive);

bool DebugModeNotifier::build(state::Ref& ref) {
    auto store = ref.watch(sharedPreferencesProvider).requireValue();
    // A rebuild with the same store keeps the entry; a new store gets a new one, and the
    // environment is read just then for its default.
    if (!_entry || _entry->store() != store) {
        const bool isDev = ref.read(environmentProvider) == Environment::dev;
        _entry = std::make_shared<PreferencesEntry<bool>>(std::move(store), QStringLiteral("debug_mode"), isDev);
    }
    return _entry->read();
}

bool DebugModeNotifier::update(bool value) {
    setState(value);
    return _entry->write(value);
}

}  // namespace zarvo
