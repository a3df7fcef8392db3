#pragma once

// The two ways the app shows a failure or a short notice. The foundation declares them and their
// entries; the shell binds the entries at start-up to the widget forms of the UI library
// (ui/notice_widgets.h), and recording_notices.h has fakes that record what was asked.

#include "core/model/failure.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace zarvo {

// Opens the alert of a presented failure: titled by the pair's type when it has a message, whose
// body is the message (or the type alone), with one OK button. Completes when it is closed.
class ErrorAlertService {
public:
    virtual ~ErrorAlertService() = default;
    virtual QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) = 0;
};

// Shows one short notice at a time: an error notice for 5 seconds, a success notice for 3, an
// information notice for the time it is given.
class ToastService {
public:
    virtual ~ToastService() = default;
    virtual void showErrorToast(const QString& text) = 0;
    virtual void showSuccessToast(const QString& text) = 0;
    // An information notice shown for `duration`.
    virtual void showInfoToastFor(const QString& text, std::chrono::milliseconds duration) = 0;
};

// The services failures and notices are shown through. They must be overridden: the shell binds
// them to the widget forms, tests to fakes.
extern const state::Provider<std::shared_ptr<ErrorAlertService>> errorAlertServiceProvider;
extern const state::Provider<std::shared_ptr<ToastService>> toastServiceProvider;

}  // namespace zarvo
