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
    // What the repository is given when it is made (its provider fills it in).
    struct Deps {
        // The option document of this moment; may throw.
        std::function<SingboxConfigOption()> currentOptions;
    };

    explicit ConfigOptionRepository(Deps deps) : _deps(std::move(deps)) {}

    // The document of this moment.
    SingboxConfigOption getConfigOptions() const { return _deps.currentOptions(); }

    // The current document with the profile's override text merged into its JSON form and read
    // back. Anything raised on the way is the unexpected failure; nothing is written.
    std::expected<SingboxConfigOption, ConfigOptionFailure> fullOptionsOverrided(const QString& overrideText) const;

private:
    Deps _deps;
};

// What the repository is given by its provider: the document, read at each call (reads fail once
// the repository's entry is gone).
ConfigOptionRepository::Deps configOptionRepositoryDeps(state::Ref& ref);
// The one repository, reading the document of each call's moment; needs the preferences loaded.
extern const state::Provider<std::shared_ptr<const ConfigOptionRepository>> configOptionRepositoryProvider;

}  // namespace zarvo
