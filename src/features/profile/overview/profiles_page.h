#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "features/profile/model/profile_entity.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QLabel;
class QMenu;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zarvo {

class ProfilesListModel;
class ProfileTileDelegate;

// The list of all profiles (the route "profiles" on wide windows): a title bar with "Update
// subscriptions" and "Sort", the profile tiles (model/view), and the floating "Add profile"
// button. Tapping a tile makes its profile active and leaves the list; its actions area opens the
// tile's menu. When the last profile is gone, the page goes home.
class ProfilesPage final : public QWidget {
    Q_OBJECT
public:
    // Where the page's actions lead; the app frame fills them in.
    struct Navigation {
        std::function<void()> goHome;              // also: leaving the list after a selection
        std::function<void(QString id)> openDetails;
        std::function<void()> openAddProfile;      // the add sheet, with no link
        std::function<void()> openSort;            // the sort dialog
        std::function<void(QString link, QString name)> showQr;
        std::function<QCoro::Task<bool>(QString title, QString message)> confirm;
    };

    // The full page (a title bar with the two actions, the floating add button), or the body of
    // the list's bottom sheet (the two actions as buttons under the list).
    enum class Form { page, sheet };

    ProfilesPage(state::Container& container, Navigation navigation, QWidget* parent = nullptr, Form form = Form::page);

    QListView* list() const { return _list; }
    ProfilesListModel* model() const { return _model; }
    ProfileTileDelegate* delegate() const { return _delegate; }
    // Taps a tile's content (`actions` false) or its actions area (true), as a click there does.
    void tap(int row, bool actions);
    // The actions menu of the tile in `row`, open or not (tests, screenshots).
    QMenu* openMenu(int row);
    // Shows on the tile of `id` while its update runs.
    void followUpdate(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void select(const ProfileEntity& profile);
    QMenu* buildMenu(const ProfileEntity& profile);
    void placeAddButton();

    state::Container& _container;
    Navigation _nav;
    std::shared_ptr<const Translations> _texts;
    QStackedWidget* _body = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _error = nullptr;
    QListView* _list = nullptr;
    ProfilesListModel* _model = nullptr;
    ProfileTileDelegate* _delegate = nullptr;
    QToolButton* _update = nullptr;
    QToolButton* _sort = nullptr;
    QPushButton* _add = nullptr;
    QPointer<QMenu> _menu;
    std::map<QString, state::Subscription> _updates;
    std::shared_ptr<std::set<QString>> _selecting = std::make_shared<std::set<QString>>();
};

}  // namespace zarvo
