/*
 * Names a layer; the options page builds object names from the result.
 */
#include "features/chain/model/chain_type.h"

namespace zarvo {

QString chainTypeName(ChainType type) {
    return type == ChainType::extraSecurity ? QStringLiteral("extraSecurity") : QStringLiteral("unblocker");
}

}  // namespace zarvo
