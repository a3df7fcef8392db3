#pragma once

#include "core/state/providers.h"
#include "singbox/model/singbox_config_option.h"
#include "singbox/options/config_options.h"

namespace zarvo::settings {

// The registry of the core option preferences, with the option document they make.
struct ConfigOptions : singbox::ConfigOptions {
    // The current option document, rebuilt whenever a preference that feeds it changes (every
    // option preference but "fragment-packets" and "button-status-icons") and the route-rule list
    // of `rulesNotifierProvider`. Kept alive.
    static const state::Provider<SingboxConfigOption> singboxConfigOptions;
};

}  // namespace zarvo::settings
