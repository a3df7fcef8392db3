#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace zarvo::ui {

// Installed on a control (a slider) whose arrow keys would otherwise all change its value: Up
// moves the focus to the previous control and Down to the next one; other keys go to the control.
class VerticalArrowsMoveFocus final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* next = key == Qt::Key_Down ? widget->nextInFocusChain() : widget->previousInFocusChain();
        while (next && next != widget && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = key == Qt::Key_Down ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next && next != widget) next->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

}  // namespace zarvo::ui
