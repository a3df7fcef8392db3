#include "features/tolvane/widget/tolvane_widgets.h"

#include "ui/theme/icons.h"

#include <QFrame>
#include <QPixmap>

namespace zarvo {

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

QLabel* tolvaneIcon(QWidget* parent, const QString& name, const QColor& color) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(name + QStringLiteral("Icon"));
    icon->setPixmap(ui::Icons::icon(name, color, 32).pixmap(32, 32));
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
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace zarvo
