#pragma once

// Shown when a connection is asked for with no profile chosen; closes itself through the overlay layer.

#include "core/localization/translations.h"
#include "ui/overlay/dialog_frame.h"

#include <QUrl>

#include <functional>

namespace zarvo::ui {

// "Choose a profile": "Show me how" opens the tutorial's address and leaves the dialog open; "OK"
// closes it.
class NoActiveProfileDialog final : public DialogFrame {
    Q_OBJECT
public:
    NoActiveProfileDialog(const Translations& texts, std::function<void(QUrl)> openUrl, QWidget* parent = nullptr);
};

}  // namespace zarvo::ui
