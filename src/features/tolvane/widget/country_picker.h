#pragma once

// The sheet in which the country of the connection is chosen, and its opening on the overlay.
// The country views' texts are Russian in every language of the app, so they read left to right
// everywhere.

#include "core/state/container.h"
#include "ui/overlay/bottom_sheet.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zarvo {

class SelectableTile;
namespace ui {
class ProgressRing;
}  // namespace ui

// The sheet in which the country of the connection is chosen. Each opening measures the delays
// again; the ping button starts another measurement and stays busy until it ends and 600 ms more.
class CountryPickerSheet final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr double kInitialShare = 0.7;
    static constexpr double kMinShare = 0.4;
    static constexpr double kMaxShare = 0.95;
    static constexpr std::chrono::milliseconds kBusyTail{600};

    explicit CountryPickerSheet(state::Container& container, QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    QPushButton* pingButton() const { return _ping; }
    // The automatic tile (null until the countries are known), then one tile per country.
    SelectableTile* autoTile() const { return _autoTile; }
    std::vector<SelectableTile*> countryTiles() const;
    // What stands in place of the tiles: the spinner, the error or the empty-list text (empty
    // while tiles show).
    QString placeholderText() const;
    bool loadingShown() const;
    QString footer() const;

    // The ping button's action: nothing while busy.
    void refreshPing();

    int preferredWidth(int available) const override;
    int maximumHeightIn(int available) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present();
    void presentBusy();

    state::Container& _container;
    bool _busy = false;
    ui::SheetDrag _drag{kInitialShare, kMinShare, kMaxShare};
    QPushButton* _ping = nullptr;
    ui::ProgressRing* _pingSpinner = nullptr;
    QVBoxLayout* _list = nullptr;
    ui::ProgressRing* _loading = nullptr;
    QLabel* _placeholder = nullptr;
    SelectableTile* _autoTile = nullptr;
    std::vector<std::pair<QString, SelectableTile*>> _tiles;
    QLabel* _footer = nullptr;
};

// Opens the picker on the window's overlay and completes when it closes.
QCoro::Task<> showCountryPicker(state::Container& container);

}  // namespace zarvo
