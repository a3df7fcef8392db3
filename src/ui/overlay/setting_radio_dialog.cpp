/*
 * Assembles a choice dialog whose reset is itself a result passed to closeWith(), not a callback
 * run by the caller's code.
 */
#include "ui/overlay/setting_radio_dialog.h"

#include "ui/overlay/setting_dialog_parts.h"

#include <QPushButton>

namespace zarvo::ui {

using namespace setting_dialog_parts;

SettingRadioDialog::SettingRadioDialog(QString title, QStringList labels, int selected, const Translations& texts,
                                       QWidget* parent)
    : DialogFrame(parent) {
    setObjectName(QStringLiteral("settingRadioDialog"));
    _choices = fillChoiceDialog(this, title, labels, selected, false);
    // kReset is -1, which cannot collide with a row, as positions start at 0.
    addKeyButton(this, QStringLiteral("common.reset"), texts.common().reset(), [this] { closeWith(kReset); });
    addKeyButton(this, QStringLiteral("common.cancel"), texts.common().cancel(), [this] { dismiss(); });
}

}  // namespace zarvo::ui
