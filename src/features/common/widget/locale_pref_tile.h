#pragma once

#include "features/common/widget/pref_tile.h"

#include <QCoro/QCoroTask>

namespace zarvo {

// "Language": the current language's own name; opens the language picker (reset: English).
class LocalePrefTile final : public PrefTile {
    Q_OBJECT
public:
    explicit LocalePrefTile(state::Container& container, QWidget* parent = nullptr);
    QCoro::Task<> pick();

protected:
    void refresh() override;
};

}  // namespace zarvo
