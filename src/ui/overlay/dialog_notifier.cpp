/*
 * Takes a panel to the window's overlay layer and brings back the value it closes with. The layer
 * is looked up through the container on each call, so a layer registered later is found by the
 * next dialog.
 */
#include "ui/overlay/dialog_notifier.h"

#include "core/localization/translations_provider.h"
#include "ui/overlay/overlay_panel.h"

namespace zarvo::ui {

DialogNotifier::DialogNotifier(state::Container& container, std::function<bool()> hasExperimentalFeatures)
    : _container(container), _hasExperimentalFeatures(std::move(hasExperimentalFeatures)) {}

std::shared_ptr<const Translations> DialogNotifier::texts() const { return translationsOrEnglish(_container); }

QCoro::Task<std::optional<QVariant>> DialogNotifier::showPanel(OverlayPanel* panel) {
    const auto key = _container.read(rootNavKeyProvider);
    // Without a key a null layer is passed on, and showOnLayer handles that case.
    auto shown = showOnLayer(key ? key->layer : QPointer<OverlayLayer>(), panel);
    std::optional<QVariant> value = co_await shown;
    co_return value;
}

const state::Provider<std::shared_ptr<DialogNotifier>> dialogNotifierProvider(
    QStringLiteral("dialogNotifierProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) { return std::make_shared<DialogNotifier>(ref.container()); });

}  // namespace zarvo::ui
