#pragma once

// The toolkit's own texts (the standard OK and cancel labels of the setting dialogs) in the app's
// language, from the toolkit's translation files (Debian package qt6-translations-l10n).

#include "core/localization/app_locale.h"

namespace zarvo::ui {

// Replaces the toolkit's texts of the language before by those of `locale`; English, or a
// language without a file, leaves the toolkit's English. True when a file was loaded.
bool applyToolkitTranslation(AppLocale locale);

}  // namespace zarvo::ui
