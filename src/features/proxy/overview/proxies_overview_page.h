#pragma once

#include "core/localization/translations.h"
#include "core/state/container.h"
#include "ui/widget/long_press.h"

#include "v2/tcore/core.pb.h"

#include <QWidget>

#include <functional>
#include <memory>

class QElapsedTimer;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace zarvo {

class ProxyGridModel;
class ProxyTileDelegate;

// The proxies page (the route "proxies"): the outbound group as a grid of tiles, the sort menu and
// the floating delay-test button. A tap on a tile selects its outbound, a long press (or the
// context-menu request) opens its details. While disconnected it says "Service is not running".
class ProxiesOverviewPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomSpace = 86;
    static constexpr int kLongPressMs = 500;

    // `showInfo` opens an outbound's details (the app frame binds the dialog); `back` leaves the
    // page (none: no back button).
    ProxiesOverviewPage(state::Container& container, std::function<void(const tcore::OutboundInfo&)> showInfo,
                        std::function<void()> back, QWidget* parent = nullptr);

    QTableView* grid() const { return _grid; }
    ProxyGridModel* model() const { return _model; }
    QToolButton* sortButton() const { return _sort; }
    QPushButton* testButton() const { return _test; }
    // The sort menu, built afresh with the current mode checked (tests, screenshots).
    QMenu* sortMenu();
    // What the body shows: "loading", "error", "empty" or "grid".
    QString shown() const;
    QString messageText() const;

    // A tap on the tile at a position of the grid; a long press of it.
    void tap(int position);
    void longPress(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void render();
    void placeTestButton();
    void updateColumns();
    void warmUpTiles(int step);

    state::Container& _container;
    std::function<void(const tcore::OutboundInfo&)> _showInfo;
    std::shared_ptr<const Translations> _texts;
    QStackedWidget* _body = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _message = nullptr;
    QTableView* _grid = nullptr;
    ProxyGridModel* _model = nullptr;
    ProxyTileDelegate* _delegate = nullptr;
    QToolButton* _sort = nullptr;
    QMenu* _menu = nullptr;
    QPushButton* _test = nullptr;
    std::unique_ptr<ui::LongPress> _longPress;
    int _pressed = -1;
};

}  // namespace zarvo
