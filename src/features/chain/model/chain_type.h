#pragma once

#include "singbox/model/option_enums.h"

#include <QColor>
#include <QString>

namespace zarvo {

// The two chained layers: an extra-security hop after the main profile, or an unblocker hop
// before it.
enum class ChainType { extraSecurity, unblocker };

// "extraSecurity", "unblocker".
QString chainTypeName(ChainType type);

// Whether the chain status switches this layer on: only the status of the same name does.
inline bool isEnable(ChainType type, ChainStatus status) {
    return (type == ChainType::extraSecurity && status == ChainStatus::extraSecurity) ||
           (type == ChainType::unblocker && status == ChainStatus::unblocker);
}
inline bool isDisable(ChainType type, ChainStatus status) { return !isEnable(type, status); }

// Constants of the chain views.
struct ChainConst {
    // The Material icon of the app level of the chain diagram.
    static QString iconByPlatform() { return QStringLiteral("laptop"); }
};

}  // namespace zarvo
