#pragma once

#include "core/state/container.h"

#include <QLabel>

namespace zarvo {

// The running version in a small badge (the environment's name follows it outside production);
// nothing while that text is blank. It always reads left to right.
class AppVersionLabel final : public QLabel {
    Q_OBJECT
public:
    explicit AppVersionLabel(state::Container& container, QWidget* parent = nullptr);

private:
    void render();

    state::Container& _container;
};

}  // namespace zarvo
