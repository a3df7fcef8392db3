#pragma once

#include <QListView>

namespace zarvo {

// The log list, laid out from the bottom up: while the entries do not fill the view, they stand
// at its bottom edge (the newest last), with the free space above them.
class LogListView final : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    // The free space above the entries (0 once they fill the view).
    int topGap() const { return _topGap; }

protected:
    void updateGeometries() override;

private:
    int _topGap = 0;
};

}  // namespace zarvo
