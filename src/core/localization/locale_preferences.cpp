/*
 * Reads the interface language from its stored name and writes it back: build maps the stored text
 * to a value, changeLocale sets the state and saves the name.
 */
#include "core/localization/locale_preferences.h"

#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {

AppLocale LocalePreferences::build(state::Ref& ref) {
    const auto store = ref.watch(sharedPreferencesProvider).requireValue();
    const auto stored = store->get(kKey);
    if (!stored) return AppLocaleUtils::instance().findDeviceLocale();
    const QString* name = std::get_if<QString>(&*stored);
    const QString text = name ? *name : storedValueText(*stored);
    // "zh" is no AppLocale name, so it is mapped by hand before the lookup, which would otherwise
    // fail and end in en.
    if (text == u"zh") return AppLocale::zhCn;
    if (const auto locale = appLocaleFromName(text)) return *locale;
    logger().error(QStringLiteral("error setting locale: [") + text + QLatin1Char(']'),
                   QStringLiteral("no language is named [") + text + QLatin1Char(']'));
    return AppLocale::en;
}

void LocalePreferences::changeLocale(AppLocale locale) {
    // The state changes before the write, so a failed write is only logged and does not undo the
    // new language.
    setState(locale);
    const auto store = ref().read(sharedPreferencesProvider).requireValue();
    if (const auto saved = store->set(kKey, appLocaleName(locale)); !saved)
        logger().error(QStringLiteral("error storing locale: [") + appLocaleName(locale) + QLatin1Char(']'), saved.error());
}

const state::NotifierProvider<LocalePreferences> localePreferencesProvider(QStringLiteral("localePreferencesProvider"),
                                                                          state::Lifetime::keepAlive);

}  // namespace zarvo
