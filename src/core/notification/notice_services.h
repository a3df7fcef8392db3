#pragma once

// The two ways the foundation shows a failure or a short notice. The shell's dialog service and
// in-app notices implement them; utils/notice_widgets.h has the plain Qt forms used until then, and
// recording_notices.h fakes that record what was asked.

#include "core/model/failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zarvo {

// Opens the alert of a presented failure: titled by the pair's type when it has a message, whose
// body is the message (or the type alone), with one OK button. Completes when it is closed.
class ErrorAlertService {
public:
    virtual ~ErrorAlertService() = default;
    virtual QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) = 0;
};

// Shows one short notice at a time: an error notice for 5 seconds, a success notice for 3.
class ToastService {
public:
    virtual ~ToastService() = default;
    virtual void showErrorToast(const QString& text) = 0;
    virtual void showSuccessToast(const QString& text) = 0;
};

}  // namespace zarvo
