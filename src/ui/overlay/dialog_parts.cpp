/*
 * Looks up dialog texts and builds their message labels. The English fallback is decoded as UTF-8,
 * and the plain text format keeps markup in a message from being rendered.
 */
#include "ui/overlay/dialog_parts.h"

#include "ui/texts.h"

#include <QLabel>

namespace zarvo::ui::dialog_parts {

QString text(const Translations& texts, QStringView key, const char* english) {
    return textAt(texts, key, QString::fromUtf8(english));
}

QLabel* plainLabel(const QString& value, const QString& objectName) {
    auto* label = new QLabel(value);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace zarvo::ui::dialog_parts
