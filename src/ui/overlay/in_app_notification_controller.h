#pragma once

// Short notices (toasts) at the bottom of the window, one at a time.

#include "core/logger/logger.h"
#include "core/notification/notice_services.h"
#include "core/state/providers.h"
#include "core/state/scheduler.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zarvo {
class CustomToastView;
}

namespace zarvo::ui {

class NoticeLayer;

// The kind of a notice (its colour and icon).
enum class NotificationType { info, error, success };

// Shows each notice on the window's notice layer in place of the one there, for its duration: info
// 3 s unless given, success 3 s, error 5 s. Without a notice layer it logs a warning and shows
// nothing. Time is the scheduler's, so tests move it by hand.
class InAppNotificationController final : public ToastService, private log::PresLogger<InAppNotificationController> {
public:
    struct Deps {
        // The window's notice layer, read at each notice (null before the window exists).
        std::function<NoticeLayer*()> layer;
        state::Scheduler* scheduler = nullptr;
    };

    explicit InAppNotificationController(Deps deps);
    ~InAppNotificationController() override;

    QPointer<CustomToastView> showInfoToast(const QString& text, std::chrono::milliseconds duration = std::chrono::seconds(3));
    QPointer<CustomToastView> showSuccess(const QString& text);
    QPointer<CustomToastView> showError(const QString& text);

    // ToastService.
    void showErrorToast(const QString& text) override { showError(text); }
    void showSuccessToast(const QString& text) override { showSuccess(text); }
    void showInfoToastFor(const QString& text, std::chrono::milliseconds duration) override { showInfoToast(text, duration); }

private:
    friend class log::PresLogger<InAppNotificationController>;
    QPointer<CustomToastView> show(const QString& text, NotificationType type, std::chrono::milliseconds duration);

    Deps _deps;
    QPointer<CustomToastView> _current;
    state::Scheduler::TaskId _timer = 0;
};

// The app's notices (kept alive), on the notice layer of `rootNavKeyProvider`.
extern const state::Provider<std::shared_ptr<InAppNotificationController>> inAppNotificationControllerProvider;

}  // namespace zarvo::ui
