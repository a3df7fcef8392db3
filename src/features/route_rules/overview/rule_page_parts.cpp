/*
 * Creates small widgets as children of the given page, so Qt deletes them together with it. The
 * title starts out empty.
 */
#include "features/route_rules/overview/rule_page_parts.h"

#include "ui/theme/icons.h"

#include <QLabel>
#include <QToolButton>

namespace zarvo::rule_pages {

QToolButton* barButton(QWidget* page, const QString& name, const QString& icon) {
    auto* button = new QToolButton(page);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    ui::setLiveIcon(button, {.name = icon, .disabledOpacity = 0.38});
    return button;
}

QLabel* pageTitle(QWidget* page) {
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    return title;
}

}  // namespace zarvo::rule_pages
