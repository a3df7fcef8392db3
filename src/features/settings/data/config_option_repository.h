#pragma once

#include "core/state/providers.h"
#include "features/settings/model/config_option_failure.h"
#include "singbox/model/singbox_config_option.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace zarvo {

// Hands out the option document, merged with a profile's own override, to the connection and to
// the profile validation.
class ConfigOptionRepository {
public:
    explicit ConfigOptionRepository(std::function<SingboxConfigOption()> getConfigOptions)
        : getConfigOptions(std::move(getConfigOptions)) {}

    // The document of this moment.
    std::function<SingboxConfigOption()> getConfigOptions;

    // The current document with the profile's override text merged into its JSON form and read
    // back. Anything raised on the way is the unexpected failure; nothing is written.
    std::expected<SingboxConfigOption, ConfigOptionFailure> fullOptionsOverrided(const QString& overrideText) const;
};

// The one repository, reading the document of each call's moment; needs the preferences loaded.
extern const state::Provider<std::shared_ptr<const ConfigOptionRepository>> configOptionRepositoryProvider;

}  // namespace zarvo
