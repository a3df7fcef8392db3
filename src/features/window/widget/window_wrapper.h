#pragma once

#include "core/state/container.h"
#include "features/window/model/window_manager.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace zarvo {

// The window manager over a top-level widget. Skipping the task bar needs nothing on Linux: a
// hidden window has no task-bar entry. There is no dock badge on Linux.
class QtWindowManager final : public WindowManager {
public:
    // Until a window is attached, every call does nothing.
    void attach(QWidget* window) { _window = window; }
    QWidget* window() const { return _window; }
    // Runs before the window is destroyed on quit (the tray removes its icon).
    void setBeforeDestroy(std::function<void()> hook) { _beforeDestroy = std::move(hook); }

    void prepare(const WindowShowOptions& options) override;
    void show() override;
    void showMinimized() override;
    void focus() override;
    void hide() override;
    void setSkipTaskbar(bool) override {}
    bool isVisible() const override;
    bool isMaximized() const override;
    void maximize() override;
    void move(QPointF position) override;
    QSizeF size() const override;
    QPointF position() const override;
    std::vector<DisplayArea> displays() const override;
    bool trayAvailable() const override;
    bool trayIconShown() const override { return _trayIconShown; }
    void setTrayIconShown(bool shown) override { _trayIconShown = shown; }
    void setBadge(const QString&) override {}
    void destroy() override;

private:
    QPointer<QWidget> _window;
    std::function<void()> _beforeDestroy;
    bool _trayIconShown = false;
};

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
