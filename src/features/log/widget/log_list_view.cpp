#include "features/log/widget/log_list_view.h"

#include <algorithm>

namespace zarvo {

void LogListView::updateGeometries() {
    QListView::updateGeometries();
    // The viewport plus the gap is the whole height available, so the gap settles at once.
    const int available = viewport()->height() + _topGap;
    const int gap = std::max(0, available - contentsSize().height());
    if (gap == _topGap) return;
    _topGap = gap;
    setViewportMargins(0, gap, 0, 0);
}

}  // namespace zarvo
