#pragma once

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace zarvo::ui {

// Makes `page` a page named `name` (the page role, its own background) and gives it its column:
// margins 16/12/16/16, spacing 12.
QVBoxLayout* setUpPage(QWidget* page, const QString& name);

// The back arrow of a page's top bar (pointing the way the layout reads), named "back", calling
// `back` when clicked.
QToolButton* makeBackButton(QWidget* page, std::function<void()> back);

// The title of a page's top bar: a label named "title" in the title role.
QLabel* makePageTitle(QWidget* page);

// The options button of a page's top bar (three vertical dots), named "more": a press opens `menu`
// (made here, a child of the button) under it, inside the window.
QToolButton* makeOptionsButton(QWidget* page, QMenu** menu);

// A plain horizontal line in the divider role.
QFrame* makeDivider(QWidget* parent);

}  // namespace zarvo::ui
