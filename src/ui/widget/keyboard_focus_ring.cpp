#include "ui/widget/keyboard_focus_ring.h"

#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace zarvo::ui {

namespace {

class KeyboardFocusMarker final : public QObject {
public:
    explicit KeyboardFocusMarker(QWidget* widget) : QObject(widget) {
        widget->setProperty("keyboardFocus", false);
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Qt marks the window while the focus moves by a key, and clears the mark on a mouse press.
        const bool keyboard = type == QEvent::FocusIn && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
        if (widget->property("keyboardFocus").toBool() != keyboard) {
            widget->setProperty("keyboardFocus", keyboard);
            widget->style()->unpolish(widget);
            widget->style()->polish(widget);
            widget->update();
        }
        return false;
    }
};

}  // namespace

void markKeyboardFocus(QWidget* widget) {
    if (widget) new KeyboardFocusMarker(widget);
}

}  // namespace zarvo::ui
