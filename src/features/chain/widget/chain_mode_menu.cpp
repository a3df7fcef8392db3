/*
 * Joins a layer's mode button to a menu that switches the layer off or picks its mode. Choosing an
 * entry calls chooseChainMode() on the container, and the button follows the stored state through
 * its own observers, so the menu never updates it directly. The entries are created once in the
 * constructor; rebuild() only renames them when translations arrive, finding them by position.
 */
#include "features/chain/widget/chain_mode_menu.h"

#include "core/localization/translations_provider.h"
#include "core/state/view_subscription.h"
#include "features/chain/notifier/chain_mode_choice.h"
#include "features/chain/widget/chain_mode_button.h"
#include "features/chain/widget/chain_mode_icon.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"
#include "ui/theme/icons.h"
#include "ui/widget/adaptive_menu.h"
#include "utils/error_presenter.h"

#include <QHBoxLayout>
#include <QMenu>

namespace zarvo {

ChainModeMenu::ChainModeMenu(state::Container& container, ChainType type, QWidget* parent)
    : QWidget(parent), _container(container), _type(type) {
    setObjectName(QStringLiteral("chainModeMenu.") + chainTypeName(type));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The actions run long after the constructor has returned, so they copy this pointer; the
    // container has to outlive the menu.
    state::Container* c = &container;
    std::vector<ui::AdaptiveMenuItem> items;
    const QColor ink = palette().color(QPalette::WindowText);
    items.push_back({QStringLiteral("Disable"), ui::Icons::icon(QStringLiteral("block"), ink, kChainModeIconSize), false,
                     ui::AdaptiveMenuItem::action([c, type] { chooseChainMode(*c, type, std::nullopt); }), std::nullopt});
    // This order has to match the array in rebuild(), which assigns texts by position. The texts
    // stay empty until then.
    for (ChainMode mode : {ChainMode::psiphon, ChainMode::warp, ChainMode::profile}) {
        items.push_back({QString(), ui::Icons::icon(chainModeIconName(mode), chainModeColor(mode), kChainModeIconSize), false,
                         ui::AdaptiveMenuItem::action([c, type, mode] { chooseChainMode(*c, type, mode); }), std::nullopt});
    }
    _menu = new ui::AdaptiveMenu(std::move(items),
                                 [this](QWidget* at, std::function<void()> toggle) -> QWidget* {
                                     // The menu's builder creates the button and stores it in
                                     // _button. It must have run by the time the row adds _button
                                     // below.
                                     _button = new ChainModeButton(_container, _type, at);
                                     connect(_button, &QAbstractButton::clicked, _button, [toggle] { toggle(); });
                                     return _button;
                                 },
                                 this);
    _menu->menu()->setObjectName(QStringLiteral("chainModeMenuList.") + chainTypeName(type));
    row->addWidget(_button);
    state::observe(this, container, translationsProvider, [this](const auto&, const auto& next) {
        if (!next.hasValue()) return;
        _texts = next.requireValue();
        rebuild();
    });
}

void ChainModeMenu::rebuild() {
    const TextLookup texts = textLookup(_texts);
    const auto actions = _menu->menu()->actions();
    // Guards the fixed indexes 0 to 3 used below.
    if (actions.size() < 4) return;
    actions[0]->setText(texts(QStringLiteral("common.disable")));
    actions[0]->setObjectName(QStringLiteral("disable"));
    const ChainMode modes[] = {ChainMode::psiphon, ChainMode::warp, ChainMode::profile};
    for (int i = 0; i < 3; ++i) {
        // Action 0 is the disable entry, so modes are shifted by one: warp has i = 1 and is action
        // 2.
        actions[i + 1]->setText(present(modes[i], texts));
        // The name is passed with its length, so it needn't end in a zero. Object names stay the
        // same in every language, unlike the texts.
        actions[i + 1]->setObjectName(QString::fromLatin1(optionEntry(modes[i]).name.data(), qsizetype(optionEntry(modes[i]).name.size())));
    }
}

}  // namespace zarvo
