/*
 * Turns a menu choice into preference writes: the chain status first, then the mode of the chosen
 * layer, each through its preference's notifier.
 */
#include "features/chain/notifier/chain_mode_choice.h"

#include "singbox/options/config_options.h"

namespace zarvo {

void chooseChainMode(state::Container& container, ChainType type, std::optional<ChainMode> mode) {
    using singbox::ConfigOptions;
    if (!mode) {
        // The status may belong to the other layer, which must then stay on.
        if (isEnable(type, container.read(ConfigOptions::chainStatus)))
            container.notifier(ConfigOptions::chainStatus)->update(ChainStatus::off);
        return;
    }
    const ChainStatus on = type == ChainType::extraSecurity ? ChainStatus::extraSecurity : ChainStatus::unblocker;
    // A false result ends here and leaves the stored mode as it was.
    if (!container.notifier(ConfigOptions::chainStatus)->update(on)) return;
    const auto& modePreference = type == ChainType::extraSecurity ? ConfigOptions::extraSecurityMode : ConfigOptions::unblockerMode;
    container.notifier(modePreference)->update(*mode);
}

}  // namespace zarvo
