#pragma once

#include "features/chain/model/chain_timeline_level.h"

#include <QLabel>

namespace zarvo {

// The size of a mode's icon in the mode button and its menu.
inline constexpr int kChainModeIconSize = 16;

// A mode's icon in its colour.
class ChainModeIcon final : public QLabel {
    Q_OBJECT
public:
    ChainModeIcon(ChainMode mode, int size, QWidget* parent = nullptr);
    void setMode(ChainMode mode);
    ChainMode mode() const { return _mode; }

private:
    ChainMode _mode;
    int _size;
};

}  // namespace zarvo
