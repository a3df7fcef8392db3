#include "features/log/widget/log_list_view.h"

#include <algorithm>

namespace zarvo {

void LogListView::updateGeometries() {
    QListView::updateGeometries();
    // The viewport plus the gap is the whole height available, so the gap settles at once.
    const int available = viewport()->height() + _topGap;
    // The view keeps the size of its last laid out rows once the model has none: no rows take no
    // height.
    const bool empty = !model() || model()->rowCount(rootIndex()) == 0;
    const int gap = std::max(0, available - (empty ? 0 : contentsSize().height()));
    if (gap == _topGap) return;
    _topGap = gap;
    setViewportMargins(0, gap, 0, 0);
}

}  // namespace zarvo
