/*
 * Supplies a stored text to the tappable base class, which does the drawing and the input
 * handling.
 */
#include "features/proxy/widget/unknown_ip_text.h"

namespace zarvo {

UnknownIPText::UnknownIPText(const QString& text, std::function<void()> onTap, QWidget* parent)
    : TappableText(parent), _text(text) {
    setObjectName(QStringLiteral("unknownIpText"));
    setOnTap(std::move(onTap));
    setAccessibleName(QStringLiteral("IP address"));
}

void UnknownIPText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    // The size hint follows the text's width, so the layout must ask again.
    updateGeometry();
    update();
}

}  // namespace zarvo
