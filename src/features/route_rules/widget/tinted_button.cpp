/*
 * Renders a named icon in the palette's button-text colour and renders it again when that colour
 * may have changed.
 */
#include "features/route_rules/widget/tinted_button.h"

#include "ui/theme/icons.h"

#include <QEvent>

namespace zarvo {

void TintedButton::setIconName(const QString& name, int size) {
    _icon = name;
    _size = size;
    setIconSize(QSize(size, size));
    tint();
}

void TintedButton::tint() {
    // A palette or style event can arrive before `setIconName`, when there is no icon to draw.
    if (!_icon.isEmpty()) setIcon(ui::Icons::icon(_icon, palette().color(QPalette::ButtonText), _size));
}

void TintedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) tint();
}

}  // namespace zarvo
