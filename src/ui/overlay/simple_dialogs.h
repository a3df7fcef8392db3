#pragma once

// The simple dialogs of the dialog service: alert, confirmation, OK, no active profile, the
// experimental-feature notice, free-profile consent and the QR code. Each closes itself through
// the overlay layer; the operations of `DialogNotifier` build and await them.

#include "core/localization/translations.h"
#include "core/model/failure.h"
#include "ui/overlay/dialog_frame.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QCheckBox;
class QTextBrowser;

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

// The title, the message (280 to 560 wide), "Cancel" closing with false and the positive text
// ("OK" unless given) closing with true.
class ConfirmationDialog final : public DialogFrame {
    Q_OBJECT
public:
    ConfirmationDialog(const QString& title, const QString& message, std::optional<QString> positiveBtnTxt,
                       const Translations& texts, QWidget* parent = nullptr);
};

// The title, the message, and "OK" closing with no value.
class OkDialog final : public DialogFrame {
    Q_OBJECT
public:
    OkDialog(const QString& title, const QString& message, const Translations& texts, QWidget* parent = nullptr);
};

// "Choose a profile": "Show me how" opens the tutorial's address and leaves the dialog open; "OK"
// closes it.
class NoActiveProfileDialog final : public DialogFrame {
    Q_OBJECT
public:
    NoActiveProfileDialog(const Translations& texts, std::function<void(QUrl)> openUrl, QWidget* parent = nullptr);
};

// "Experimental features in use": the message, the "Don't show again" box over its preference, a
// row to the settings page (closes with false, then goes there), cancel (false) and "Connect"
// (true).
class ExperimentalFeatureNoticeDialog final : public DialogFrame {
    Q_OBJECT
public:
    struct Actions {
        bool disabled = false;
        std::function<void(bool)> setDisabled;
        std::function<void()> openSettings;
    };
    ExperimentalFeatureNoticeDialog(const Translations& texts, Actions actions, QWidget* parent = nullptr);
    QCheckBox* disableBox() const { return _disable; }

private:
    QCheckBox* _disable;
};

// The consent text rendered as Markdown (raw HTML is shown as text, never interpreted); a link
// opens only when it is http or https. "Cancel" closes with false, "Continue" with true.
class FreeProfileConsentDialog final : public DialogFrame {
    Q_OBJECT
public:
    FreeProfileConsentDialog(const QString& title, const QString& consent, const Translations& texts,
                             std::function<void(QUrl)> openUrl, QWidget* parent = nullptr);
    QTextBrowser* consentView() const { return _consent; }

private:
    QTextBrowser* _consent;
};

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
