/*
 * Holds the building blocks that the setting dialogs put into their frame. The choice list and the
 * reset button are wired straight to the dialog's closing: a chosen row closes with its position,
 * and reset dismisses after the caller's action.
 */
#include "ui/overlay/setting_dialog_parts.h"

#include "ui/overlay/dialog_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zarvo::ui::setting_dialog_parts {

using dialog_parts::kMaxWidth;
using dialog_parts::kMinWidth;

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QPushButton* addKeyButton(DialogFrame* frame, const QString& key, const QString& text, std::function<void()> onClick) {
    QPushButton* button = frame->addButton(text, std::move(onClick));
    // Keeps the translation key on the button, so it can be identified whatever language its text
    // is in.
    button->setProperty("textKey", key);
    return button;
}

QWidget* column(QWidget* parent, QVBoxLayout** layout) {
    auto* body = new QWidget(parent);
    *layout = new QVBoxLayout(body);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(0);
    return body;
}

ChoiceList* fillChoiceDialog(DialogFrame* dialog, const QString& title, const QStringList& labels, int selected,
                             bool showFlag) {
    dialog->setTitle(title);
    auto* list = new ChoiceList(labels, selected, showFlag, dialog);
    // The position travels as an int, the one type `closedPosition` accepts.
    QObject::connect(list, &ChoiceList::chosen, dialog, [dialog](int i) { dialog->closeWith(i); });
    dialog->setBody(list, kMinWidth, kMaxWidth, false);
    // Focus given to the dialog lands on the list, so the keyboard works on the rows at once.
    dialog->setFocusProxy(list);
    return list;
}

void addResetButton(DialogFrame* dialog, const Translations& texts, std::function<void()> resetAction) {
    addKeyButton(dialog, QStringLiteral("common.reset"), texts.common().reset(),
                 [dialog, resetAction = std::move(resetAction)] {
                     // The action runs while the dialog is still open. The caller then gets no
                     // value, so the reset must take effect through this action.
                     if (resetAction) resetAction();
                     dialog->dismiss();
                 });
}

}  // namespace zarvo::ui::setting_dialog_parts
