/*
 * A settings row that shows the current language and opens a picker on click. The picker's choice
 * goes to the locale notifier, and the observer then refreshes the subtitle, so pick() never
 * updates the row itself.
 */
#include "features/common/widget/locale_pref_tile.h"

#include "core/localization/app_locale.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/setting_dialog_ops.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

namespace zarvo {

LocalePrefTile::LocalePrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.locale"), parent) {
    setObjectName(QStringLiteral("LocalePrefTile"));
    setLeading(QStringLiteral("translate"));
    state::observe(this, container, localePreferencesProvider, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

// Runs for a changed preference as well as for new translations, and reads the preference afresh
// each time.
void LocalePrefTile::refresh() { setSubtitle(localeName(_container.read(localePreferencesProvider))); }

QCoro::Task<> LocalePrefTile::pick() {
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const QString title = texts() ? ui::textAt(*texts(), u"pages.settings.general.locale") : QString();
    const QList<AppLocale> all{AppLocale::en, AppLocale::ar, AppLocale::es,  AppLocale::fa,   AppLocale::fr,  AppLocale::id,
                               AppLocale::ptBr, AppLocale::ru, AppLocale::tr, AppLocale::zhCn, AppLocale::zhTw};
    const auto locales = container.notifier(localePreferencesProvider);
    // The picker gets the current language as its starting value, and a reset callback that
    // captures the notifier rather than the tile, so it does not depend on the tile's lifetime.
    auto picking = dialogs->showSettingPicker<AppLocale>(
        title, all, container.read(localePreferencesProvider), [](const AppLocale& l) { return localeName(l); },
        [locales] { locales->changeLocale(AppLocale::en); });
    const auto chosen = co_await picking;
    // No choice means no write, and nothing here touches the tile after the wait.
    if (chosen) locales->changeLocale(*chosen);
}

}  // namespace zarvo
