#pragma once

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

namespace zarvo {

// "Action at closing": the stored closing action; opens the closing picker and stores a choice.
class ClosingPrefTile final : public PrefTile {
    Q_OBJECT
public:
    explicit ClosingPrefTile(state::Container& container, QWidget* parent = nullptr);
    QCoro::Task<> pick();

protected:
    void refresh() override;
};

}  // namespace zarvo
