#pragma once

#include "core/state/container.h"
#include "features/common/widget/pref_tile.h"

namespace zarvo {

// "Payment and renewal": opens the bot's payment link.
class PayInBotTile final : public PrefTile {
    Q_OBJECT
public:
    explicit PayInBotTile(state::Container& container, QWidget* parent = nullptr);

protected:
    void refresh() override;
};

}  // namespace zarvo
