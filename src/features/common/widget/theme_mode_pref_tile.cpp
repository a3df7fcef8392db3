/*
 * Shows the current theme mode as a row and changes it through a picker. A click starts pick(),
 * which writes the choice to the theme preferences; the observer on those preferences then calls
 * refresh(), so the row is redrawn from the stored mode and not from the dialog's answer.
 */
#include "features/common/widget/theme_mode_pref_tile.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "core/theme/app_theme.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/setting_dialog_ops.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

namespace zarvo {

namespace {

// Gives the text key, not the text; the row and the picker both look it up in their own texts.
QString themeKey(AppThemeMode mode) {
    switch (mode) {
        case AppThemeMode::system: return QStringLiteral("pages.settings.general.themeModes.system");
        case AppThemeMode::light: return QStringLiteral("pages.settings.general.themeModes.light");
        case AppThemeMode::dark: return QStringLiteral("pages.settings.general.themeModes.dark");
        case AppThemeMode::black: return QStringLiteral("pages.settings.general.themeModes.black");
    }
    // Reached only by a value that has no case above.
    return {};
}

QString themeIcon(AppThemeMode mode) {
    switch (mode) {
        case AppThemeMode::system: return QStringLiteral("auto_awesome");
        case AppThemeMode::light: return QStringLiteral("light_mode");
        case AppThemeMode::dark: return QStringLiteral("dark_mode");
        case AppThemeMode::black: return QStringLiteral("contrast");
    }
    return {};
}

}  // namespace

ThemeModePrefTile::ThemeModePrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.themeMode"), parent) {
    setObjectName(QStringLiteral("ThemeModePrefTile"));
    // Needed besides watchTexts(), which redraws only when the texts change.
    state::observe(this, container, themePreferencesProvider, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

void ThemeModePrefTile::refresh() {
    const AppThemeMode mode = _container.read(themePreferencesProvider);
    setLeading(themeIcon(mode));
    // The preference may notify before the texts are there. The icon needs no texts and is set
    // anyway; the subtitle follows when watchTexts() calls refresh() again.
    if (texts()) setSubtitle(ui::textAt(*texts(), themeKey(mode)));
}

// Everything needed after the dialog closes is held in locals, so the code past the wait does not
// touch the tile.
QCoro::Task<> ThemeModePrefTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto tree = container.read(translationsProvider);
    // Shared ownership, copied into the label function below, keeps this set of texts alive while
    // the dialog is open, even if the language changes meanwhile.
    const std::shared_ptr<const Translations> t = tree.hasValue() ? tree.requireValue() : nullptr;
    const QString title = t ? ui::textAt(*t, u"pages.settings.general.themeMode") : QString();
    const auto themes = container.notifier(themePreferencesProvider);
    const QList<AppThemeMode> all(kAppThemeModes.begin(), kAppThemeModes.end());
    // Without texts the options are labelled with their keys. Reset writes the system mode through
    // its own callback, apart from the returned choice.
    auto picking = dialogs->showSettingPicker<AppThemeMode>(
        title, all, container.read(themePreferencesProvider),
        [t](const AppThemeMode& m) { return t ? ui::textAt(*t, themeKey(m)) : themeKey(m); },
        [themes] { themes->changeThemeMode(AppThemeMode::system); });
    const auto chosen = co_await picking;
    // An empty result means nothing was chosen, and the stored mode stays.
    if (chosen) themes->changeThemeMode(*chosen);
}

}  // namespace zarvo
