#pragma once

#include "core/router/route_table.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace zarvo::ui {

// The pages of one branch, the root at the bottom; only the top one shows. Pages come in with
// their route's transition (150 ms) and go out in reverse (100 ms).
class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page, PageTransition transition);
    // Removes the top page (animated out when `animate`, then deleted).
    void popTop(PageTransition transition, bool animate);
    QWidget* top() const { return _pages.empty() ? nullptr : _pages.back().data(); }
    int depth() const { return int(_pages.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QPointer<QWidget>> _pages;
};

}  // namespace zarvo::ui
