#pragma once

// The dialogs that logic (not only views) opens. The foundation declares them; the shell binds
// `dialogServiceProvider` to the window's `DialogNotifier` (ui/overlay/dialog_notifier.h), tests to
// `RecordingDialogService`. Every operation completes when its dialog closes; with no window yet
// it completes at once with no value (false for the truth-valued ones).

#include "core/model/failure.h"
#include "core/state/providers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace zarvo {

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual QCoro::Task<> showCustomAlertFromErr(ErrorPair pair) = 0;
    virtual QCoro::Task<bool> showConfirmation(QString title, QString message,
                                               std::optional<QString> positiveBtnTxt = std::nullopt) = 0;
    virtual QCoro::Task<> showOk(QString title, QString message) = 0;
    virtual QCoro::Task<> showNoActiveProfile() = 0;
    virtual QCoro::Task<bool> showExperimentalFeatureNotice() = 0;
    virtual QCoro::Task<bool> showWarpLicense() = 0;
    virtual QCoro::Task<bool> showPsiphonLicense() = 0;
    virtual QCoro::Task<bool> showFreeProfileConsent(QString consent, QString title) = 0;
};

// Must be overridden (the shell: the window's dialogs; tests: a recording fake).
extern const state::Provider<std::shared_ptr<DialogService>> dialogServiceProvider;

}  // namespace zarvo
