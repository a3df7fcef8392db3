#pragma once

// The option document the running core took last, as the connection's repository of the moment
// knows it: the repository names itself the source when it is made, the profile checks read it.
// None while there is no repository (or it is gone) or the core has taken none.

#include "core/state/providers.h"
#include "singbox/model/singbox_config_option.h"

#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AppliedConfigOption {
public:
    using Source = std::function<std::optional<SingboxConfigOption>()>;

    void setSource(Source source) { _source = std::move(source); }
    std::optional<SingboxConfigOption> get() const { return _source ? _source() : std::nullopt; }

private:
    Source _source;
};

// Kept alive.
extern const state::Provider<std::shared_ptr<AppliedConfigOption>> appliedConfigOptionProvider;

}  // namespace zarvo
