#pragma once

// The look of a dialog on the overlay layer: rounded frame (radius 28) on the scheme's surface,
// an optional title, one body, and a row of buttons on the trailing side.

#include "ui/overlay/overlay_panel.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace zarvo::ui {

class DialogFrame : public OverlayPanel {
    Q_OBJECT
public:
    explicit DialogFrame(QWidget* parent = nullptr);

    // The title as plain text; an empty text hides it.
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return _title; }

    // The body (owned by the frame); `minWidth`/`maxWidth` bound its width (e.g. 280 to 560, or
    // 468 for both). With `scrollable` it sits in a scroll area when it is taller than the window.
    void setBody(QWidget* body, int minWidth, int maxWidth, bool scrollable = true);
    QWidget* body() const { return _body; }

    // Adds a text button after the ones already there (the last stands on the trailing side).
    QPushButton* addButton(const QString& text, std::function<void()> onClick);
    QList<QPushButton*> buttons() const { return _buttons; }

    // The button Enter presses when the focus is on none of the buttons: the one marked default
    // (`QPushButton::setDefault`), else the last (the trailing side's main action).
    QPushButton* defaultButton() const;

    // The body's width within its bounds, with the frame's padding, never more than `available`.
    int preferredWidth(int available) const override;
    // The default button, when it can take the focus; else the first control Tab reaches.
    QWidget* initialFocus() const override;

protected:
    // Enter or Return presses the focused button of the frame, else the default button (a list or
    // a field of the body that takes Enter itself keeps it).
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* _layout = nullptr;
    QLabel* _title = nullptr;
    QWidget* _body = nullptr;
    QWidget* _bodyHolder = nullptr;  // the scroll area around the body, when it scrolls
    int _bodyMin = 280;
    int _bodyMax = 560;
    QHBoxLayout* _buttonRow = nullptr;
    QList<QPushButton*> _buttons;
};

}  // namespace zarvo::ui
