/*
 * Writes the edition's settings into the state container: one batch tied to the introCompleted
 * flag, and one setting forced on regardless of it.
 */
#include "features/tolvane/edition_defaults.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/config_options.h"
#include "core/preferences/preferences.h"

namespace zarvo {

bool editionDefaultsDue(state::Container& container) { return !container.read(Preferences::introCompleted); }

void applyEditionDefaults(state::Container& container) {
    container.notifier(ConfigOptions::region)->update(Region::ru);
    container.notifier(ConfigOptions::directDnsAddress)->reset();
    container.notifier(localePreferencesProvider)->changeLocale(AppLocale::ru);
    // editionDefaultsDue reads this flag, so setting it keeps the next start from overwriting a
    // region or language chosen later.
    container.notifier(Preferences::introCompleted)->update(true);
}

void enforceEditionSettings(state::Container& container) {
    container.notifier(ConfigOptions::enableTlsFragment)->update(true);
}

}  // namespace zarvo
