#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/state/container.h"
#include "ui/overlay/bottom_sheet.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zarvo {

// The automatic selection of one list: its switch (a ring while an operation runs), and while it
// is on the update interval (1 to 7 days in sevenths of six days) with "Perform now" and "Reset to
// default". Shown while the automatic selection is off, it applies the list once; shown while it
// is on, it fetches the list again when the interval has passed. Switching off clears the
// automatic ticks and closes the sheet.
class AutoAppsSelectionModal final : public ui::BottomSheet {
    Q_OBJECT
public:
    static constexpr int kSliderSteps = 7;

    AutoAppsSelectionModal(state::Container& container, AppProxyMode mode, QWidget* parent = nullptr);
    AppProxyMode mode() const { return _mode; }

    // The interval of a slider position (1 + position * 6/7 days) and the position of an interval.
    static double intervalAt(int position);
    static int positionOf(double interval);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void showAutoSelection(bool on);
    void showInterval(double interval);

    state::Container& _container;
    AppProxyMode _mode;
    bool _shownOnce = false;
    QLabel* _title = nullptr;
    QWidget* _ring = nullptr;
    QCheckBox* _switch = nullptr;
    QWidget* _section = nullptr;
    QLabel* _intervalTitle = nullptr;
    QLabel* _intervalValue = nullptr;
    QSlider* _slider = nullptr;
    QPushButton* _performNow = nullptr;
    QPushButton* _reset = nullptr;
    double _interval = 1.0;
};

}  // namespace zarvo
