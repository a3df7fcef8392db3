/*
 * Walks a widget tree and looks up each stored text key again, so a language change needs no new
 * widgets.
 */
#include "ui/texts.h"

#include <QAbstractButton>
#include <QLabel>

namespace zarvo::ui {

void retranslateTree(QWidget* root, const Translations& texts) {
    if (!root) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QVariant key = w->property("textKey");
        // Widgets without a key keep their text.
        if (!key.isValid()) continue;
        const QString text = textAt(texts, key.toString(), w->property("textFallback").toString());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->setText(text);
            button->setAccessibleName(text);
        }
    }
}

}  // namespace zarvo::ui
