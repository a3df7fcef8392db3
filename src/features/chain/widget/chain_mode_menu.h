#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/chain/model/chain_timeline_level.h"

#include <QWidget>

#include <memory>

namespace zarvo {

class ChainModeButton;
namespace ui {
class AdaptiveMenu;
}

// A layer's drop-down menu: "Disable", then Psiphon, WARP and Profile; anchored to the layer's
// mode button.
class ChainModeMenu final : public QWidget {
    Q_OBJECT
public:
    ChainModeMenu(state::Container& container, ChainType type, QWidget* parent = nullptr);
    ChainModeButton* button() const { return _button; }
    ui::AdaptiveMenu* menu() const { return _menu; }

private:
    void rebuild();

    state::Container& _container;
    ChainType _type;
    std::shared_ptr<const Translations> _texts;
    ChainModeButton* _button = nullptr;
    ui::AdaptiveMenu* _menu = nullptr;
};

}  // namespace zarvo
