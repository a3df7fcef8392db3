#pragma once

// The notice before connecting with experimental features on; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <functional>

class QCheckBox;

namespace zarvo::ui {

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

}  // namespace zarvo::ui
