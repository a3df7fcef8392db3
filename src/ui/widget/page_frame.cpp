/*
 * Builds the common parts of a page. `setUpPage` installs the page's column layout; the other
 * functions make one widget each, parent it to the widget passed in, so that Qt deletes it along
 * with that parent, and leave placing it in a layout to the caller.
 */
#include "ui/widget/page_frame.h"

#include "ui/theme/icons.h"
#include "ui/widget/keyboard_focus_ring.h"
#include "ui/widget/menu_placement.h"

namespace zarvo::ui {

QVBoxLayout* setUpPage(QWidget* page, const QString& name) {
    page->setObjectName(name);
    page->setProperty("role", QStringLiteral("page"));
    // Without this attribute a QWidget subclass does not paint the background a style sheet gives
    // it.
    page->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    return column;
}

QToolButton* makeBackButton(QWidget* page, std::function<void()> back) {
    auto* button = new QToolButton(page);
    button->setObjectName(QStringLiteral("back"));
    markKeyboardFocus(button);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    setLiveIcon(button, {QStringLiteral("arrow_back"), QStringLiteral("arrow_forward")});
    QObject::connect(button, &QToolButton::clicked, page, [back = std::move(back)] {
        // Calling an empty std::function throws, so without an action the click does nothing.
        if (back) back();
    });
    return button;
}

QLabel* makePageTitle(QWidget* page) {
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("role", QStringLiteral("title"));
    return title;
}

QToolButton* makeOptionsButton(QWidget* page, QMenu** menu) {
    auto* button = new QToolButton(page);
    button->setObjectName(QStringLiteral("more"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    setLiveIcon(button, {QStringLiteral("more_vert")});
    button->setPopupMode(QToolButton::InstantPopup);
    *menu = new QMenu(button);
    // The button owns the menu; the caller gets it through `menu`, which must not be null, and
    // adds the actions.
    keepMenuInWindow(*menu, button);
    button->setMenu(*menu);
    return button;
}

QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

}  // namespace zarvo::ui
