#pragma once

// A choice among a setting's options with a reset; closes with the position of the chosen one, or
// `kReset`.

#include "core/localization/translations.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/dialog_frame.h"

#include <QStringList>

namespace zarvo::ui {

// One radio row per option; choosing one closes with its position.
class SettingRadioDialog final : public DialogFrame {
    Q_OBJECT
public:
    static constexpr int kReset = -1;
    SettingRadioDialog(QString title, QStringList labels, int selected, const Translations& texts,
                       QWidget* parent = nullptr);
    ChoiceList* choices() const { return _choices; }

private:
    ChoiceList* _choices = nullptr;
};

}  // namespace zarvo::ui
