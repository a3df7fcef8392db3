/*
 * Creates the one shared holder, which starts without a source and so answers none until
 * `setSource`.
 */
#include "features/settings/data/applied_config_option.h"

namespace zarvo {

const state::Provider<std::shared_ptr<AppliedConfigOption>> appliedConfigOptionProvider(
    QStringLiteral("appliedConfigOptionProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return std::make_shared<AppliedConfigOption>(); });

}  // namespace zarvo
