/*
 * Puts a toast on the window and takes it away when its time is up. The public calls all end in
 * `show`, which cancels the pending removal, asks for the layer afresh, hands it the new view and
 * schedules that view's removal. `_timer` and `_current` belong to the latest toast, and a zero
 * `_timer` means that no removal is pending.
 */
#include "ui/overlay/in_app_notification_controller.h"

#include "ui/custom_toast.h"
#include "ui/overlay/notice_layer.h"
#include "ui/overlay/overlay_layer.h"

namespace zarvo::ui {

namespace {
AlertType alertType(NotificationType type) {
    switch (type) {
    case NotificationType::error: return AlertType::error;
    case NotificationType::success: return AlertType::success;
    case NotificationType::info: break;
    }
    return AlertType::info;
}
}  // namespace

InAppNotificationController::InAppNotificationController(Deps deps) : _deps(std::move(deps)) {
    // Filled in once here, so the other methods use the scheduler without a null check.
    if (!_deps.scheduler) _deps.scheduler = &state::Scheduler::system();
}

InAppNotificationController::~InAppNotificationController() {
    // The scheduled task holds a bare `this`, so it must not outlive the controller.
    if (_timer) _deps.scheduler->cancel(_timer);
}

QPointer<CustomToastView> InAppNotificationController::showInfoToast(const QString& text, std::chrono::milliseconds duration) {
    return show(text, NotificationType::info, duration);
}

QPointer<CustomToastView> InAppNotificationController::showSuccess(const QString& text) {
    return show(text, NotificationType::success, std::chrono::seconds(3));
}

QPointer<CustomToastView> InAppNotificationController::showError(const QString& text) {
    return show(text, NotificationType::error, std::chrono::seconds(5));
}

QPointer<CustomToastView> InAppNotificationController::show(const QString& text, NotificationType type,
                                                            std::chrono::milliseconds duration) {
    // At most one notice: the one on screen goes first.
    if (_timer) _deps.scheduler->cancel(_timer);
    // The old task would otherwise clear `_timer` later and lose the new task's id. For example,
    // an error at 0 s would go at 5 s; a success at 1 s cancels that and goes at 4 s.
    _timer = 0;
    NoticeLayer* layer = _deps.layer ? _deps.layer() : nullptr;
    if (!layer) {
        // With no layer to replace the previous view, its deletion is requested here.
        if (_current) _current->deleteLater();
        logger().warning(QStringLiteral("failed to show notification, overlay may not be ready"),
                         QStringLiteral("no notice layer"));
        return nullptr;
    }
    CustomToast toast = type == NotificationType::error     ? CustomToast::error(text)
                        : type == NotificationType::success ? CustomToast::success(text)
                                                            : CustomToast{text, alertType(type), QString(), duration};
    // The error and success factories take just the text, so the duration is set afterwards and
    // matches the one given to the scheduler.
    toast.duration = duration;
    auto* view = new CustomToastView(toast);
    layer->show(view);
    _current = view;
    // Both pointers turn null if their widget is deleted early; the task then just clears
    // `_timer`.
    QPointer<NoticeLayer> at(layer);
    QPointer<CustomToastView> shown(view);
    _timer = _deps.scheduler->schedule(duration, [this, at, shown] {
        _timer = 0;
        if (at && shown) at->remove(shown);
    });
    return view;
}

const state::Provider<std::shared_ptr<InAppNotificationController>> inAppNotificationControllerProvider(
    QStringLiteral("inAppNotificationControllerProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const std::shared_ptr<RootNavKey> key = ref.read(rootNavKeyProvider);
        InAppNotificationController::Deps deps;
        // The key is captured instead of the layer, so a layer registered after this controller
        // was made is still found.
        deps.layer = [key]() -> NoticeLayer* { return key->notices.data(); };
        deps.scheduler = &ref.container().scheduler();
        return std::make_shared<InAppNotificationController>(std::move(deps));
    });

}  // namespace zarvo::ui
