/*
 * Assembles a choice dialog from the shared parts: the option rows first, then the reset and
 * cancel buttons, with the reset behaviour supplied by the caller.
 */
#include "ui/overlay/setting_picker_dialog.h"

#include "ui/overlay/setting_dialog_parts.h"

#include <QPushButton>

namespace zarvo::ui {

using namespace setting_dialog_parts;

SettingPickerDialog::SettingPickerDialog(QString title, QStringList labels, int selected,
                                         std::function<void()> resetAction, bool showFlag, const Translations& texts,
                                         QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingPickerDialog"));
    _choices = fillChoiceDialog(this, title, labels, selected, showFlag);
    addResetButton(this, texts, std::move(resetAction));
    // Cancelling goes through dismiss(), so no position is passed to closeWith().
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
}

}  // namespace zarvo::ui
