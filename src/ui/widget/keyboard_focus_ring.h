#pragma once

class QWidget;

namespace zarvo::ui {

// Marks `widget` with the property "keyboardFocus" (true or false) that the stylesheet draws its
// focus ring from: true only while it has the focus that the keyboard gave it (Tab, Shift+Tab or a
// shortcut); a mouse press or a program that hands the focus on sets none. Another window taking
// the focus for a while leaves the mark as it was. The style's own focus frame is not drawn for
// such a widget.
void markKeyboardFocus(QWidget* widget);

// The same for every widget of the application, and a mouse press clears the mark of the widget
// that has the focus: one ring at most, and only while the keyboard leads. Installed once.
void markKeyboardFocusEverywhere();

}  // namespace zarvo::ui
