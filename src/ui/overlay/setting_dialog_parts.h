#pragma once

// What the setting dialogs share: their row height, their keys and buttons, a column body and the
// choice dialogs' list.

#include "core/localization/translations.h"
#include "ui/overlay/choice_list.h"
#include "ui/overlay/dialog_frame.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zarvo::ui::setting_dialog_parts {

inline constexpr int kRowHeight = 48;

bool isEnterKey(int key);

// A button of `frame` that carries the key of its text.
QPushButton* addKeyButton(DialogFrame* frame, const QString& key, const QString& text, std::function<void()> onClick);

// A body with a vertical layout without margins or spacing.
QWidget* column(QWidget* parent, QVBoxLayout** layout);

// The title and the choice rows; choosing a row closes the dialog with its position.
ChoiceList* fillChoiceDialog(DialogFrame* dialog, const QString& title, const QStringList& labels, int selected,
                             bool showFlag);

// Reset that runs the caller's reset action and closes with no value.
void addResetButton(DialogFrame* dialog, const Translations& texts, std::function<void()> resetAction);

}  // namespace zarvo::ui::setting_dialog_parts
