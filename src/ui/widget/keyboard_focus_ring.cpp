#include "ui/widget/keyboard_focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <optional>

namespace zarvo::ui {

namespace {

const char* const kProperty = "keyboardFocus";

// The last input the application saw (while every widget is followed): a focus handed on with
// Tab's reason after a click (a focused control that went away) is no keyboard focus.
enum class Input { unknown, keyboard, mouse };
Input gLastInput = Input::unknown;

void setMark(QWidget* widget, bool keyboard) {
    if (widget->property(kProperty).toBool() == keyboard) return;
    widget->setProperty(kProperty, keyboard);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// What a focus event makes of the mark: on, off, or left as it is (another window took the focus
// for a while or gave it back, or a popup gave it back). Losing the focus to anything but another
// window clears it: one ring at most.
std::optional<bool> markAfter(const QFocusEvent& event) {
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason: return std::nullopt;
    case Qt::PopupFocusReason: return event.gotFocus() ? std::nullopt : std::optional<bool>(false);
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return event.gotFocus() && gLastInput != Input::mouse;
    default: return false;
    }
}

void follow(QWidget* widget, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut) return;
    if (const auto mark = markAfter(*static_cast<QFocusEvent*>(event))) setMark(widget, *mark);
}

class KeyboardFocusMarker final : public QObject {
public:
    explicit KeyboardFocusMarker(QWidget* widget) : QObject(widget) {
        widget->setProperty(kProperty, false);
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        follow(static_cast<QWidget*>(watched), event);
        return false;
    }
};

class EveryWidgetMarker final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::MouseButtonPress) {
            gLastInput = Input::mouse;
            if (QWidget* focused = QApplication::focusWidget()) setMark(focused, false);
            return false;
        }
        if (event->type() == QEvent::KeyPress) gLastInput = Input::keyboard;
        follow(static_cast<QWidget*>(watched), event);
        return false;
    }
};

}  // namespace

void markKeyboardFocus(QWidget* widget) {
    if (widget) new KeyboardFocusMarker(widget);
}

void markKeyboardFocusEverywhere() {
    static QPointer<EveryWidgetMarker> installed;
    if (installed || !qApp) return;
    installed = new EveryWidgetMarker(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace zarvo::ui
