#pragma once

// The per-app proxy page: the per-app mode, the installed applications with a three-state tick for
// the current list (sorted by priority, or filtered by a search), the menu of imports, exports,
// sharing and clearing, and the button of the automatic selection. A single tap never moves a
// tile; the list sorts again on bulk changes (an automatic list, an import, a clear). Choosing
// "off" closes the page. While the mode is off, the actions that need a list (sharing, clearing,
// the automatic selection) show but are disabled.

#include "core/db/app_proxy_mode.h"
#include "core/model/per_app_proxy_mode.h"
#include "core/state/container.h"
#include "features/per_app_proxy/model/per_app_list_value.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace zarvo {

class AppListModel;
class AppListView;
class SliverErrorBodyPlaceholder;

class PerAppProxyPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScrollTopFrom = 300;

    struct Navigation {
        // Closes the page.
        std::function<void()> back;
        // Opens the automatic-selection sheet of a list.
        std::function<void(AppProxyMode)> showAutoAppsSelection;
    };

    PerAppProxyPage(state::Container& container, Navigation navigation, QWidget* parent = nullptr);

    AppListModel* listModel() const { return _model; }
    AppListView* listView() const { return _list; }
    QMenu* optionsMenu() const { return _menu; }
    QMenu* modeMenu() const { return _modeMenu; }
    bool isSearching() const { return _searching; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildNormalBar();
    QWidget* buildSearchBar();
    QWidget* buildLowerBar();
    void buildMenu();
    void updateMenu();
    void retranslate();
    void placeIcons();
    void followMode(PerAppProxyMode mode);
    void onSelections(const state::AsyncValue<PerAppSelections>& next);
    void loadApps();
    void recompute();
    void chooseMode(PerAppProxyMode mode);
    void setSearching(bool on);
    void updateFab();
    void placeFab();

    state::Container& _container;
    Navigation _nav;
    PerAppProxyMode _mode = PerAppProxyMode::off;
    std::optional<std::optional<AppProxyMode>> _followed;
    state::Subscription _member;

    bool _hideSystem = false;
    bool _searching = false;
    QString _search;
    bool _showScrollTop = false;
    // The two sources: with system applications [0], without [1].
    std::array<std::optional<std::vector<AppPackageInfo>>, 2> _apps;
    std::optional<PerAppSelections> _selections;

    QWidget* _normalBar = nullptr;
    QWidget* _searchBar = nullptr;
    QScrollArea* _lowerBar = nullptr;
    QToolButton* _back = nullptr;
    QLabel* _title = nullptr;
    QToolButton* _searchButton = nullptr;
    QStackedWidget* _menuSlot = nullptr;
    QToolButton* _more = nullptr;
    QMenu* _menu = nullptr;
    QToolButton* _closeSearch = nullptr;
    QLineEdit* _searchField = nullptr;
    QPushButton* _modeButton = nullptr;
    QMenu* _modeMenu = nullptr;
    QPushButton* _hideSysApps = nullptr;
    QStackedWidget* _body = nullptr;
    SliverErrorBodyPlaceholder* _error = nullptr;
    AppListModel* _model = nullptr;
    AppListView* _list = nullptr;
    QPushButton* _autoFab = nullptr;
    QPushButton* _topFab = nullptr;
};

}  // namespace zarvo
