#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/chain/model/chain_type.h"
#include "features/profile/model/profile_entity.h"

#include <memory>
#include <optional>

namespace zarvo {

// The profile a chain layer uses in profile mode: the one whose id the layer's preference holds,
// or else the active profile, whose id is then stored. Follows the active profile and the
// preference; a failed lookup is an error carrying the `ProfileFailure`.
class ChainProfileNotifier : public state::AsyncNotifier<std::optional<ProfileEntity>>,
                             public std::enable_shared_from_this<ChainProfileNotifier>,
                             private log::AppLogger<ChainProfileNotifier> {
public:
    explicit ChainProfileNotifier(ChainType type) : _type(type) {}

    QCoro::Task<std::optional<ProfileEntity>> build(state::Ref& ref) override;

private:
    ChainType _type;
};

// One holder per chain type (kept alive).
extern const state::Family<state::AsyncNotifierProvider<ChainProfileNotifier>, ChainType> chainProfileNotifierProvider;

}  // namespace zarvo
