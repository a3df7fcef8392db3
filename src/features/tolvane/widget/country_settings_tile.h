#pragma once

#include "core/state/container.h"
#include "features/common/widget/pref_tile.h"

class QLabel;

namespace zarvo {

class LandmarkFlag;

// The settings row of the country: the chosen country's flag and name, or automatic; opens the
// picker.
class CountrySettingsTile final : public PrefTile {
    Q_OBJECT
public:
    explicit CountrySettingsTile(state::Container& container, QWidget* parent = nullptr);
    LandmarkFlag* flag() const { return _flag; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    LandmarkFlag* _flag = nullptr;
    QLabel* _chevron = nullptr;
};

}  // namespace zarvo
