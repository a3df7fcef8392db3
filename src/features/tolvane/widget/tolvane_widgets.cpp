/*
 * Builds the card frame, icon label, text label and placeholder icon that the cards here are put
 * together from; the widgets belong to the parent passed in.
 */
#include "features/tolvane/widget/tolvane_widgets.h"

#include "ui/theme/icons.h"
#include "ui/theme/palette_scheme.h"

#include <QFrame>
#include <QPixmap>

namespace zarvo {

// `owner` must not have a layout yet, as Qt refuses a second one. Callers get the card itself
// through the returned layout's parentWidget().
QVBoxLayout* tolvaneCardColumn(QWidget* owner, const QString& role) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(16, 8, 16, 8);
    auto* card = new QFrame(owner);
    card->setObjectName(QStringLiteral("card"));
    if (!role.isEmpty()) card->setProperty("role", role);
    card->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(12);
    return inner;
}

QLabel* tolvaneIcon(QWidget* parent, const QString& name, QColor ui::ColorScheme::*role) {
    auto* icon = new QLabel(parent);
    // "wifi_off" gives the object name "wifi_offIcon".
    icon->setObjectName(name + QStringLiteral("Icon"));
    ui::setLiveIcon(icon, {name, {}, QPalette::WindowText, 32, ui::schemeColour(role)});
    return icon;
}

QLabel* tolvaneText(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QIcon tolvaneBlankIcon(QSize size) {
    QPixmap blank(size);
    // A new QPixmap holds undefined pixels until it is filled.
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace zarvo
