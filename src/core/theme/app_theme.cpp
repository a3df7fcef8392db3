/*
 * Converts theme modes to and from names and keeps the chosen mode as state. The names from
 * `appThemeModeName` serve storage, parsing and text keys alike, so changing one affects all
 * three. Building reads the stored name, while a change is published first and written afterwards.
 */
#include "core/theme/app_theme.h"

#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {

QString appThemeModeName(AppThemeMode mode) {
    switch (mode) {
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
    case AppThemeMode::black: return QStringLiteral("black");
    }
    return QStringLiteral("system");
}

std::optional<AppThemeMode> appThemeModeFromName(QStringView name) {
    // Searching through `appThemeModeName` keeps both directions in step. The match is exact, so
    // "Dark" yields no mode.
    for (AppThemeMode mode : kAppThemeModes)
        if (appThemeModeName(mode) == name) return mode;
    return std::nullopt;
}

QString appThemeModeTextKey(AppThemeMode mode) {
    return QStringLiteral("pages.settings.general.themeModes.") + appThemeModeName(mode);
}

namespace {
QColor mix(const QColor& a, const QColor& b, double t) {
    // Rounds to the nearest step: halfway from 0 to 255 is 127.5, which gives 128. With `t` within
    // 0..1 the result stays between the two channel values.
    auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}
}  // namespace

ConnectionButtonTheme ConnectionButtonTheme::lerp(const ConnectionButtonTheme& other, double t) const {
    return {mix(idleColor, other.idleColor, t), mix(connectedColor, other.connectedColor, t)};
}

AppThemeMode ThemePreferences::build(state::Ref& ref) {
    const auto store = ref.watch(sharedPreferencesProvider).requireValue();
    const auto stored = store->get(kKey);
    if (!stored) return AppThemeMode::system;
    // A stored value of another type gives a null pointer here and ends in the same warning as an
    // unknown name.
    const QString* name = std::get_if<QString>(&*stored);
    // Only the four names are ever written; anything else is treated as unset.
    if (const auto mode = name ? appThemeModeFromName(*name) : std::nullopt) return *mode;
    logger().warning(QStringLiteral("unknown theme mode, using system"));
    return AppThemeMode::system;
}

void ThemePreferences::changeThemeMode(AppThemeMode mode) {
    // Publishing comes first, so a failed write is only logged and the new mode stays in effect
    // for this run.
    setState(mode);
    const auto store = ref().read(sharedPreferencesProvider).requireValue();
    if (const auto saved = store->set(kKey, appThemeModeName(mode)); !saved)
        logger().error(QStringLiteral("error storing theme mode: [") + appThemeModeName(mode) + QLatin1Char(']'), saved.error());
}

const state::NotifierProvider<ThemePreferences> themePreferencesProvider(QStringLiteral("themePreferencesProvider"),
                                                                        state::Lifetime::keepAlive);

}  // namespace zarvo
