#pragma once

// The question asked when the window is closed, opened through `DialogNotifier`, and its answer.

#include "core/localization/translations.h"
#include "core/preferences/actions_at_closing.h"
#include "ui/overlay/dialog_frame.h"

namespace zarvo::ui {

// What the closing dialog was answered with: exit or hide, and whether to remember it.
struct WindowClosingChoice {
    ActionsAtClosing action = ActionsAtClosing::hide;
    bool remember = false;
    bool operator==(const WindowClosingChoice&) const = default;
};

// "Hide or exit the application?": a "Remember my choice" row (a press anywhere on it toggles the
// box), then "Close" (exit) and "Hide", each closing the dialog with the choice.
class WindowClosingDialog final : public DialogFrame {
    Q_OBJECT
public:
    explicit WindowClosingDialog(const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
