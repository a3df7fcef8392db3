#pragma once

// The choice of what closing the window does, opened through `DialogNotifier`.

#include "core/localization/translations.h"
#include "core/preferences/actions_at_closing.h"
#include "ui/overlay/dialog_frame.h"

namespace zarvo::ui {

// "Action at closing": one choice per closing action (ask, hide, exit), the given one marked;
// choosing one closes the dialog with it.
class ActionsAtClosingDialog final : public DialogFrame {
    Q_OBJECT
public:
    ActionsAtClosingDialog(ActionsAtClosing selected, const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
