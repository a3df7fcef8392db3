#pragma once

// What the rule page and the list editor share: the icon buttons of their bars and their title.

class QLabel;
class QString;
class QToolButton;
class QWidget;

namespace zarvo::rule_pages {

QToolButton* barButton(QWidget* page, const QString& name, const QString& icon);
QLabel* pageTitle(QWidget* page);

}  // namespace zarvo::rule_pages
