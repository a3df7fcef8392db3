/*
 * Leaves the direction of a text to QString and treats an empty field as a separate case.
 */
#include "utils/text_direction.h"

namespace zarvo {

Qt::LayoutDirection textDirection(const QString& text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

std::optional<Qt::LayoutDirection> fieldTextDirection(const QString& text) {
    // Without this check an empty field would count as left to right.
    if (text.isEmpty()) return std::nullopt;
    return textDirection(text);
}

}  // namespace zarvo
