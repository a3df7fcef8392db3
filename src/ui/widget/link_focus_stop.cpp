/*
 * Turns the keyboard focus of one link into callbacks: focus events go to `_onFocus`, the release
 * of an opening key to `_open`, and either may be empty.
 */
#include "ui/widget/link_focus_stop.h"

#include "ui/theme/palette_scheme.h"

#include <QKeyEvent>

namespace zarvo::ui {

LinkFocusStop::LinkFocusStop(QString key, std::function<void(bool)> onFocus, std::function<void()> open, QWidget* parent)
    : QWidget(parent), _onFocus(std::move(onFocus)), _open(std::move(open)) {
    setObjectName(key);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(0);
}

bool LinkFocusStop::opens(int key) {
    return key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Select || key == Qt::Key_Space;
}

void LinkFocusStop::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (_onFocus) _onFocus(true);
}

void LinkFocusStop::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (_onFocus) _onFocus(false);
}

void LinkFocusStop::keyPressEvent(QKeyEvent* event) {
    // Consumed although nothing opens yet: a press passed on would reach the parent, which could
    // act on it too.
    if (opens(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void LinkFocusStop::keyReleaseEvent(QKeyEvent* event) {
    // A held key sends repeated releases; these pass on, so the link opens once, when the key is
    // really let go.
    if (!opens(event->key()) || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (_open) _open();
}

QColor linkColour(bool focused, bool dark) {
    const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
    return focused ? scheme.linkFocused : scheme.link;
}

}  // namespace zarvo::ui
