#pragma once

// One dialog or sheet of the overlay layer.

#include <QFrame>
#include <QVariant>

#include <optional>

namespace zarvo::ui {

// Base of everything the overlay layer shows. A panel closes itself with `closeWith(value)` or
// `dismiss()` (no value); the layer then removes and deletes it and fills the caller's slot.
// `placement()` tells the layer where it stands.
class OverlayPanel : public QFrame {
    Q_OBJECT
public:
    enum class Placement {
        centred,  // a dialog: centred in the window, within its width limits
        bottom,   // a bottom sheet: at the bottom edge, at most `maximumWidth()` wide
    };

    explicit OverlayPanel(Placement placement, QWidget* parent = nullptr);

    Placement placement() const { return _placement; }

    // Closes the panel with a value / with no value. Only the first call counts.
    void closeWith(QVariant value);
    void dismiss();

    // The width the layer gives the panel within `available` (its size hint within its own
    // minimum and maximum width, never more than is available).
    virtual int preferredWidth(int available) const;
    // The tallest the panel may be in a window area `available` high (all of it by default).
    virtual int maximumHeightIn(int available) const;
    // The control that takes the focus when the panel opens (unless the panel hands its focus to
    // a proxy): by default the first one Tab reaches, or none.
    virtual QWidget* initialFocus() const;
    // The panel's own visible, enabled controls that Tab stops at, in focus order.
    QList<QWidget*> tabStops() const;

signals:
    void closeRequested(std::optional<QVariant> value);

protected:
    // Tab and Shift+Tab cycle through the panel's own controls.
    bool focusNextPrevChild(bool next) override;
    // A press inside the panel stays there (only a press on the barrier closes it).
    void mousePressEvent(QMouseEvent* event) override;

private:
    Placement _placement;
    bool _closing = false;
};

}  // namespace zarvo::ui
