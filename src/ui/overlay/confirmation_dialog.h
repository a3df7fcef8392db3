#pragma once

// The yes-or-no question of the dialog service; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>

#include <optional>

namespace zarvo::ui {

// The title, the message (280 to 560 wide), "Cancel" closing with false and the positive text
// ("OK" unless given) closing with true.
class ConfirmationDialog final : public DialogFrame {
    Q_OBJECT
public:
    ConfirmationDialog(const QString& title, const QString& message, std::optional<QString> positiveBtnTxt,
                       const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
