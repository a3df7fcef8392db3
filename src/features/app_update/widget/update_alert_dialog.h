#pragma once

#include "core/localization/translations.h"
#include "features/app_update/notifier/update_alert.h"
#include "ui/overlay/dialog_frame.h"

namespace zarvo {

namespace ui {
class DialogNotifier;
}

// The update feed's alert: the question, the running and the offered version, and "Ignore",
// "Later" and "Update now", each closing the dialog with its answer.
class UpdateAlertDialog final : public ui::DialogFrame {
    Q_OBJECT
public:
    UpdateAlertDialog(const QString& running, const QString& offered, const Translations& texts, QWidget* parent = nullptr);

    // Shows the alert through the window's dialogs.
    static QCoro::Task<std::optional<UpdateAlert::Answer>> show(std::shared_ptr<ui::DialogNotifier> dialogs,
                                                                QString running, AppcastItem release);
};

}  // namespace zarvo
