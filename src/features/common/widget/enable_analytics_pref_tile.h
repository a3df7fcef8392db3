#pragma once

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

#include <QCheckBox>

namespace zarvo {

// "Enable analytics" with a switch that follows the analytics controller.
class EnableAnalyticsPrefTile final : public PrefTile {
    Q_OBJECT
public:
    explicit EnableAnalyticsPrefTile(state::Container& container, QWidget* parent = nullptr);
    QCheckBox* toggle() const { return _switch; }
    QCoro::Task<> flip();

protected:
    void refresh() override;

private:
    QCheckBox* _switch = nullptr;
};

}  // namespace zarvo
