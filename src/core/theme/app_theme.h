#pragma once

#include "core/localization/app_locale.h"
#include "core/logger/logger.h"
#include "core/state/providers.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace zarvo {

// How the interface is coloured, in the settings' order. Stored by name under "theme_mode".
enum class AppThemeMode { system, light, dark, black };

inline constexpr std::array<AppThemeMode, 4> kAppThemeModes = {AppThemeMode::system, AppThemeMode::light,
                                                                 AppThemeMode::dark, AppThemeMode::black};

QString appThemeModeName(AppThemeMode mode);
std::optional<AppThemeMode> appThemeModeFromName(QStringView name);
// The key of the mode's label in the text tree ("pages.settings.general.themeModes.dark").
QString appThemeModeTextKey(AppThemeMode mode);

// The seed of the derived colour schemes.
inline constexpr QRgb kThemeSeedColor = 0xFF293CA0;

// The colours of the connection button, carried by both themes.
struct ConnectionButtonTheme {
    QColor idleColor = QColor::fromRgba(0xFF4A4D8B);
    QColor connectedColor = QColor::fromRgba(0xFF44A334);

    // Both colours moved linearly towards `other`'s by `t` (0..1).
    ConnectionButtonTheme lerp(const ConnectionButtonTheme& other, double t) const;
    bool operator==(const ConnectionButtonTheme&) const = default;
};

// The theme of one build of the app view: the mode and the font family (empty: the default font).
struct AppTheme {
    AppThemeMode mode = AppThemeMode::system;
    QString fontFamily;

    static AppTheme of(AppThemeMode mode, AppLocale locale) { return {mode, zarvo::fontFamily(locale)}; }
    bool operator==(const AppTheme&) const = default;
};

// The current theme mode: "theme_mode" read once, changed by `changeThemeMode`.
class ThemePreferences final : public state::Notifier<AppThemeMode>, private log::PresLogger<ThemePreferences> {
public:
    static inline const QString kKey = QStringLiteral("theme_mode");

    AppThemeMode build(state::Ref& ref) override;
    // Switches to `mode` at once, then stores its name.
    void changeThemeMode(AppThemeMode mode);
};

extern const state::NotifierProvider<ThemePreferences> themePreferencesProvider;

}  // namespace zarvo
