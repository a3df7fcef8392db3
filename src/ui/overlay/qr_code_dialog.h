#pragma once

// The QR code of a text on the overlay layer, and the drawing of a QR code.

#include "ui/overlay/overlay_panel.h"

#include <QImage>
#include <QString>

class QLabel;

namespace zarvo::ui {

// Not a framed alert: the code of `data`, 268 wide on white, over a strip of the same width that
// holds `message` centred and cut with an ellipsis.
class QrCodeDialog final : public OverlayPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 268;
    QrCodeDialog(const QString& data, const QString& message, QWidget* parent = nullptr);
    QLabel* codeLabel() const { return _code; }
    QLabel* messageLabel() const { return _message; }

private:
    QLabel* _code;
    QLabel* _message;
};

// The QR code of `data` (UTF-8), drawn black on white into a square `side` pixels wide with a quiet
// zone; a null image when the data cannot be encoded.
QImage renderQrCode(const QString& data, int side);

}  // namespace zarvo::ui
