#pragma once

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

namespace zarvo {

// "Theme mode": the mode's name and icon; opens the mode picker (reset: system).
class ThemeModePrefTile final : public PrefTile {
    Q_OBJECT
public:
    explicit ThemeModePrefTile(state::Container& container, QWidget* parent = nullptr);
    QCoro::Task<> pick();

protected:
    void refresh() override;
};

}  // namespace zarvo
