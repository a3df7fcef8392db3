/*
 * Connects the core's service providers to the window's overlay and file dialogs through a list of
 * overrides, and forwards failure alerts to the dialog notifier.
 */
#include "ui/notice_widgets.h"

#include "ui/file_pickers.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/in_app_notification_controller.h"

namespace zarvo {

// Finishes only after the notifier's own task has finished, so awaiting this waits for that one
// too.
QCoro::Task<> DialogErrorAlertService::showCustomAlertFromErr(ErrorPair pair) {
    auto shown = _dialogs->showCustomAlertFromErr(std::move(pair));
    co_await shown;
}

std::vector<state::Override> noticeWidgetOverrides() {
    return {dialogServiceProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<DialogService> {
                return ref.read(ui::dialogNotifierProvider);
            }),
            errorAlertServiceProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<ErrorAlertService> {
                // Wraps the notifier read from the same provider as the dialog service above.
                return std::make_shared<DialogErrorAlertService>(ref.read(ui::dialogNotifierProvider));
            }),
            toastServiceProvider.overrideWith([](state::Ref& ref) -> std::shared_ptr<ToastService> {
                return ref.read(ui::inAppNotificationControllerProvider);
            }),
            filePickerServiceProvider.overrideWith([](state::Ref&) -> std::shared_ptr<FilePickerService> {
                return std::make_shared<ui::DialogFilePicker>();
            })};
}

}  // namespace zarvo
