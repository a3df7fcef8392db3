#include "features/window/model/window_manager.h"

#include <cmath>

namespace zarvo {

bool windowFitsADisplay(QPointF position, QSizeF size, const std::vector<DisplayArea>& displays, qreal tolerance) {
    const qreal left = position.x();
    const qreal top = position.y();
    const qreal right = left + size.width();
    const qreal bottom = top + size.height();
    // Comparisons with NaN are false, so a window with an unknown coordinate fits nowhere.
    for (const auto& display : displays) {
        if (!display.position || !display.size) continue;
        const QPointF at = *display.position;
        const QSizeF extent = *display.size;
        if (left >= at.x() - tolerance && top >= at.y() - tolerance && right <= at.x() + extent.width() + tolerance &&
            bottom <= at.y() + extent.height() + tolerance)
            return true;
    }
    return false;
}

}  // namespace zarvo
