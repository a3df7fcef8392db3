#include "features/app/widget/always_on_vpn_tile.h"

namespace zarvo {

AlwaysOnVpnTile::AlwaysOnVpnTile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alwaysOnVpnTile"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Nothing to show on this system: the entry stays hidden and takes no space in the list.
    hide();
}

}  // namespace zarvo
