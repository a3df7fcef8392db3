// Until the service consent dialog exists, its operations answer "not agreed" without showing
// anything. The consent dialog's own source replaces this file.

#include "ui/overlay/dialog_notifier.h"

namespace zarvo::ui {

QCoro::Task<bool> DialogNotifier::showWarpLicense() { co_return false; }
QCoro::Task<bool> DialogNotifier::showPsiphonLicense() { co_return false; }

}  // namespace zarvo::ui
