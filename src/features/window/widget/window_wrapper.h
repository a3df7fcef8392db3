#pragma once

#include "core/state/container.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace zarvo {

// Watches the app's window: saves its state when it moves, changes size or is maximised, and turns
// a click on the close button into the closing rule (ask, hide or exit; hide while the overlay
// layer is missing). At most one closing dialog is open at a time.
class WindowWrapper final : public QObject {
    Q_OBJECT
public:
    WindowWrapper(state::Container& container, QWidget* window);

    bool closingDialogOpen() const { return _closingDialogOpen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> onCloseRequested();
    void save();

    state::Container& _container;
    QPointer<QWidget> _window;
    bool _closingDialogOpen = false;
};

}  // namespace zarvo
