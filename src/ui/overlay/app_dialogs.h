#pragma once

// The update notice and the window's closing dialogs, opened through `DialogNotifier`.

#include "core/localization/translations.h"
#include "core/preferences/actions_at_closing.h"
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

// "Action at closing": one choice per closing action (ask, hide, exit), the given one marked;
// choosing one closes the dialog with it.
class ActionsAtClosingDialog final : public DialogFrame {
    Q_OBJECT
public:
    ActionsAtClosingDialog(ActionsAtClosing selected, const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
