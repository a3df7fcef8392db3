#pragma once

#include "core/state/container.h"
#include "features/chain/model/chain_type.h"
#include "singbox/model/option_enums.h"

#include <optional>

namespace zarvo {

// What a layer's mode menu does with a choice. None ("Disable") switches the layer off when it is
// on and writes nothing when it is off. A mode switches the layer on ("chain-status"; the other
// layer goes off, as only one is on at a time) and then stores the layer's mode.
void chooseChainMode(state::Container& container, ChainType type, std::optional<ChainMode> mode);

}  // namespace zarvo
