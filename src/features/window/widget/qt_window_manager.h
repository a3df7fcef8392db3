#pragma once

#include "features/window/model/window_manager.h"

#include <QPointer>
#include <QWidget>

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

}  // namespace zarvo
