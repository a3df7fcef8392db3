#pragma once

#include "core/state/container.h"

#include <QMainWindow>

namespace zarvo {

// The app's main window, mounted under the container once the start-up has finished.
class App : public QMainWindow {
    Q_OBJECT
public:
    explicit App(state::Container& container, QWidget* parent = nullptr);

private:
    state::Container& _container;
};

}  // namespace zarvo
