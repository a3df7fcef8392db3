#pragma once

// The binding of the foundation's dialog and notice services to the window's overlay: the dialog
// service and the alert to `DialogNotifier`, the toasts to `InAppNotificationController`.

#include "core/dialog/dialog_service.h"
#include "core/exchange/exchange_services.h"
#include "core/notification/notice_services.h"
#include "core/state/providers.h"

#include <memory>
#include <vector>

namespace zarvo::ui {
class DialogNotifier;
}

namespace zarvo {

// The alert of a presented failure as the overlay's alert dialog.
class DialogErrorAlertService final : public ErrorAlertService {
public:
    explicit DialogErrorAlertService(std::shared_ptr<ui::DialogNotifier> dialogs) : _dialogs(std::move(dialogs)) {}
    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override;

private:
    std::shared_ptr<ui::DialogNotifier> _dialogs;
};

// Binds `dialogServiceProvider`, `errorAlertServiceProvider` and `toastServiceProvider` to the
// overlay's forms and `filePickerServiceProvider` to the toolkit's file dialogs; the shell adds
// these overrides to its container at start-up.
std::vector<state::Override> noticeWidgetOverrides();

}  // namespace zarvo
