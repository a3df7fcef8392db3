#pragma once

// The plain notice of the dialog service; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>

namespace zarvo::ui {

// The title, the message, and "OK" closing with no value.
class OkDialog final : public DialogFrame {
    Q_OBJECT
public:
    OkDialog(const QString& title, const QString& message, const Translations& texts, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
