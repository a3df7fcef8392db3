#pragma once

#include "core/router/route_table.h"
#include "core/router/router_delegate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QStackedWidget;

namespace zarvo::ui {

class MyAdaptiveLayout;
class PageStack;
class Router;

// Makes the page of a route; `depth` is its place in its branch (0 for the root).
using PageFactory = std::function<QWidget*(Router& router, const RouteDef& route, const QHash<QString, QString>& params,
                                           const QUrl& location, int depth)>;

// The router: the routes of its delegate, the redirect on every navigation and refresh (at most
// the delegate's limit in a row), one page stack per branch kept while another branch shows, and
// an error screen that goes home. A new routing configuration is swapped in without rebuilding it.
class Router : public QWidget {
    Q_OBJECT
public:
    Router(RouterDelegate* delegate, PageFactory pages, QWidget* parent = nullptr);
    ~Router() override;

    // Starts at `initial` (the platform's initial location, normally "/").
    void start(const QString& initial = QStringLiteral("/"));
    void go(const QString& location);
    void goNamed(const QString& name, const QHash<QString, QString>& params = {});
    // Shows a branch with its kept pages (its root when it has none).
    void goBranch(int index);
    // Pops the current branch's top page; the settings root goes home instead. False when there
    // is nothing to pop.
    bool pop();

    QString location() const { return _location; }
    // The route of the shown page ("home", "errorScreen" while the error screen shows).
    QString currentRouteName() const { return _routeName; }
    QWidget* currentPage() const;
    MyAdaptiveLayout* frame() const { return _frame; }
    int currentBranch() const { return _currentBranch; }
    // The depth of a branch's stack (by name); 0 when it has none.
    int branchDepth(const QString& branch) const;

signals:
    void locationChanged(const QString& location);

private:
    struct Entry {
        QString location;
        RouteDef route;
        QHash<QString, QString> params;
        QPointer<QWidget> page;
    };
    struct Branch {
        PageStack* stack = nullptr;
        std::vector<Entry> entries;
    };

    void navigate(QString target, bool reverse);
    void applyConfig();
    void showError();
    void showTopLevel(QWidget* page, const QString& location, const QString& routeName);
    void showBranch(int index, bool reverse, const QString& location, const RouteMatch& match);
    void trimBranch(Branch& branch, std::size_t keep, bool animate);

    QPointer<RouterDelegate> _delegate;
    PageFactory _pages;
    QStackedWidget* _layers = nullptr;
    MyAdaptiveLayout* _frame = nullptr;
    QPointer<QWidget> _topPage;
    std::map<QString, Branch> _branches;
    QString _location;
    QString _routeName;
    int _currentBranch = 0;
    bool _started = false;
};

}  // namespace zarvo::ui
