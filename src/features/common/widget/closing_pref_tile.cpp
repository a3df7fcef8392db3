/*
 * Shows the stored closing action as the tile's subtitle and lets a click change it. pick() writes
 * the choice to the preference, and the observer on that preference calls refresh(), so the
 * subtitle isn't set from the dialog's result.
 */
#include "features/common/widget/closing_pref_tile.h"

#include "core/preferences/preferences.h"
#include "core/state/view_subscription.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/setting_dialog_ops.h"
#include "ui/texts.h"
#include "utils/detached_task.h"

namespace zarvo {

ClosingPrefTile::ClosingPrefTile(state::Container& container, QWidget* parent)
    : PrefTile(container, QStringLiteral("pages.settings.general.actionAtClosing"), parent) {
    setObjectName(QStringLiteral("ClosingPrefTile"));
    setLeading(QStringLiteral("logout"));
    state::observe(this, container, Preferences::actionAtClose, [this](const auto&, const auto&) { refresh(); });
    connect(this, &QPushButton::clicked, this, [this] { startDetached(pick()); });
    watchTexts();
}

void ClosingPrefTile::refresh() {
    // A preference change can come before the translations; there is nothing to show until they
    // are there.
    if (!texts()) return;
    const Translations& t = *texts();
    const TextLookup lookup = [&t](const QString& key) { return ui::textAt(t, key, key); };
    setSubtitle(present(_container.read(Preferences::actionAtClose), lookup));
}

QCoro::Task<> ClosingPrefTile::pick() {
    // Everything needed after the wait is held in locals of the coroutine, so resuming doesn't
    // touch the tile, which may be gone by then.
    state::Container& container = _container;
    const auto dialogs = container.read(ui::dialogNotifierProvider);
    const auto stored = container.notifier(Preferences::actionAtClose);
    auto picking = dialogs->showActionAtClosing(container.read(Preferences::actionAtClose));
    const auto chosen = co_await picking;
    // An empty result means no choice was made, and the stored action stays.
    if (chosen) stored->update(*chosen);
}

}  // namespace zarvo
