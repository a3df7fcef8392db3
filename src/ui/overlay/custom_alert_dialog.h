#pragma once

// The alert of the dialog service; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "core/model/failure.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>

#include <optional>

namespace zarvo::ui {

// Optional title; the message, as plain text in a scrollable area 468 wide and always laid out
// left to right (server messages and error texts read in their own direction); "OK" closes it
// with no value.
class CustomAlertDialog final : public DialogFrame {
    Q_OBJECT
public:
    CustomAlertDialog(std::optional<QString> title, const QString& message, const Translations& texts,
                      QWidget* parent = nullptr);
    // Titled by the pair's type when it has a message whose body is the message; otherwise no title
    // and the type as the body.
    static CustomAlertDialog* fromErr(const ErrorPair& pair, const Translations& texts);
    QLabel* messageLabel() const { return _message; }

private:
    QLabel* _message;
};

}  // namespace zarvo::ui
