#pragma once

class QWidget;

namespace zarvo::ui {

// Marks `widget` with the property "keyboardFocus" (true or false) that the stylesheet draws its
// focus ring from: true only while it has the focus and the focus came from the keyboard (Tab or
// the arrow keys; a mouse press or a page that hands the focus on sets none). The style's own
// focus frame is not drawn for such a widget.
void markKeyboardFocus(QWidget* widget);

}  // namespace zarvo::ui
