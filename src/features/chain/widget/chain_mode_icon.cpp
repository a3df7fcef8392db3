/*
 * Draws a mode's icon in the mode's own colour at a fixed square size; the constructor goes
 * through setMode(), so the first picture and later ones are made the same way.
 */
#include "features/chain/widget/chain_mode_icon.h"

#include "ui/theme/icons.h"

namespace zarvo {

ChainModeIcon::ChainModeIcon(ChainMode mode, int size, QWidget* parent) : QLabel(parent), _mode(mode), _size(size) {
    setObjectName(QStringLiteral("chainModeIcon"));
    setFixedSize(size, size);
    setMode(mode);
}

void ChainModeIcon::setMode(ChainMode mode) {
    _mode = mode;
    setPixmap(ui::Icons::icon(chainModeIconName(mode), chainModeColor(mode), _size).pixmap(_size, _size));
}

}  // namespace zarvo
