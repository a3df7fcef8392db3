#pragma once

#include "core/logger/logger.h"
#include "core/state/providers.h"
#include "features/window/model/window_manager.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace zarvo {

// The desktop window: restores its size, position and maximised state at start (staying hidden on
// a silent start), shows, hides and toggles it, saves its state, and quits in order. While the
// app's icon is not in a tray nothing leaves the window unreachable: a silent start shows it
// minimised, hiding minimises it, and a hidden window comes back (minimised) when the icon goes.
// Its value (true) completes once the window is restored.
class WindowNotifier final : public state::AsyncNotifier<bool>, private log::AppLogger<WindowNotifier> {
public:
    static constexpr QSizeF kMinimumSize{368, 568};
    static constexpr qreal kVisibilityTolerance = 10;
    static constexpr std::chrono::milliseconds kAbortLimit{2000};

    QCoro::Task<bool> build(state::Ref& ref) override;

    void initWindowState();
    bool checkWindowVisibility(QPointF position, QSizeF size) const;
    void show(bool focus = true);
    void hide();
    void showOrHide();
    // The tray icon docked or went away (the tray came or left).
    void trayIconChanged(bool shown);
    void saveWindowState();
    // Aborts the connection (at most 2 s; a failure or the limit is logged and quitting goes on),
    // then removes the tray icon and destroys the window.
    QCoro::Task<> exit();

private:
    std::shared_ptr<WindowManager> manager() const;
};

extern const state::AsyncNotifierProvider<WindowNotifier> windowNotifierProvider;

// The desktop window: none by default (views built without a desktop, as in tests); the start-up
// binds the widget form, which the app view attaches itself to.
extern const state::Provider<std::shared_ptr<WindowManager>> windowManagerProvider;

// What quitting waits for before the window goes: the connection's abort. Tests replace it.
using QuitConnectionAbort = std::function<QCoro::Task<>()>;
extern const state::Provider<QuitConnectionAbort> quitConnectionAbortProvider;

}  // namespace zarvo
