#pragma once

#include "core/notification/notice_services.h"
#include "core/state/providers.h"
#include "ui/custom_toast.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo {

// The alert as a message box with one OK button (its texts shown as plain text).
class MessageBoxErrorAlertService final : public ErrorAlertService {
public:
    QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) override;
};

// Notices as CustomToast over the application's active window; a new notice replaces the one on
// screen. With no window it logs a warning and shows nothing.
class CustomToastService final : public ToastService {
public:
    using WindowSource = std::function<QWidget*()>;
    explicit CustomToastService(WindowSource window = {});
    void showErrorToast(const QString& text) override;
    void showSuccessToast(const QString& text) override;
    QWidget* current() const { return _current; }

private:
    void show(const CustomToast& toast);
    WindowSource _window;
    QPointer<QWidget> _current;
};

// Binds the foundation's notice services (errorAlertServiceProvider, toastServiceProvider) to the
// forms above; the shell adds these overrides to its container at start-up.
std::vector<state::Override> noticeWidgetOverrides();

}  // namespace zarvo
