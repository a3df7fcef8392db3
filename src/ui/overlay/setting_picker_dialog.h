#pragma once

// A choice among a setting's options; closes with the position of the chosen one.

#include "core/localization/translations.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/dialog_frame.h"

#include <QStringList>

#include <functional>

namespace zarvo::ui {

// One radio row per option; choosing one closes with its position. The picker may show a flag.
class SettingPickerDialog final : public DialogFrame {
    Q_OBJECT
public:
    SettingPickerDialog(QString title, QStringList labels, int selected, std::function<void()> resetAction,
                        bool showFlag, const Translations& texts, QWidget* parent = nullptr);
    ChoiceList* choices() const { return _choices; }

private:
    ChoiceList* _choices = nullptr;
};

}  // namespace zarvo::ui
