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

signals:
    void closeRequested(std::optional<QVariant> value);

private:
    Placement _placement;
    bool _closing = false;
};

}  // namespace zarvo::ui
