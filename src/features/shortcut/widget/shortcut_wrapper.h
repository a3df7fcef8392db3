#pragma once

#include "core/state/container.h"

#include <QObject>
#include <QWidget>

class QShortcut;

namespace zarvo {

// The app's keyboard shortcuts on its window, wherever the focus is unless the focused control
// takes the keys itself (a text field keeps its own paste): Ctrl+W hides the window without
// asking, Ctrl+comma is bound and does nothing, Ctrl+V opens the add-profile sheet with the
// clipboard's text (nothing before the overlay layer exists).
class ShortcutWrapper final : public QObject {
    Q_OBJECT
public:
    ShortcutWrapper(state::Container& container, QWidget* window);

    void closeWindow();
    void openSettings() {}
    void paste();

private:
    state::Container& _container;
};

}  // namespace zarvo
