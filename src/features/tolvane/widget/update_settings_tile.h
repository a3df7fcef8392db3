#pragma once

// The updater's settings tile: the last check, and the way to run one.

#include "core/state/container.h"
#include "features/common/widget/pref_tile.h"
#include "features/tolvane/update/zarvo_update.h"


class QPushButton;

namespace zarvo::ui {
class ProgressRing;
}

namespace zarvo {

// "Обновления": the last check, the running version and the way to check again or update.
class UpdateSettingsTile final : public PrefTile {
    Q_OBJECT
public:
    explicit UpdateSettingsTile(state::Container& container, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    ZarvoUpdateState _update;
    QString _running;
    QPushButton* _check = nullptr;
    ui::ProgressRing* _spinner = nullptr;
};

}  // namespace zarvo
