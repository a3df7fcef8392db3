#pragma once

#include "core/localization/app_locale.h"
#include "core/logger/logger.h"
#include "core/state/providers.h"

namespace zarvo {

// The current interface language. Read from the preference "locale" (the value's name); without
// one it is the language that best matches the system locale.
class LocalePreferences final : public state::Notifier<AppLocale>, private log::PresLogger<LocalePreferences> {
public:
    static inline const QString kKey = QStringLiteral("locale");

    AppLocale build(state::Ref& ref) override;
    // Switches to `locale` at once, then stores its name.
    void changeLocale(AppLocale locale);
};

extern const state::NotifierProvider<LocalePreferences> localePreferencesProvider;

}  // namespace zarvo
