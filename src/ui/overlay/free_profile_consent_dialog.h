#pragma once

// The consent asked before a free profile is added; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>
#include <QUrl>

#include <functional>

class QTextBrowser;

namespace zarvo::ui {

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

}  // namespace zarvo::ui
