#pragma once

// The update notice, opened through `DialogNotifier`.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <functional>

namespace zarvo::ui {

// "Update available": the question, the running and the new version, "Later" (closes) and
// "Update now", which calls `openRelease` and leaves the dialog open.
class NewVersionDialog final : public DialogFrame {
    Q_OBJECT
public:
    NewVersionDialog(const QString& currentVersion, const QString& newVersion, const Translations& texts,
                     std::function<void()> openRelease, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
