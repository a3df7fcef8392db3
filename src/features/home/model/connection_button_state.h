#pragma once

#include "core/state/async_value.h"
#include "core/theme/status_colours.h"
#include "features/connection/model/connection_status.h"

#include <QRgb>
#include <QString>

namespace zarvo {

class Translations;

// What pressing the connection button does.
enum class ConnectionPress {
    none,
    // Disconnects (the connection is up).
    toggle,
    // Asks for a profile when there is none, then for the experimental notice, then connects.
    connect,
};

// What the connection button shows and does for one connection state and delay of the active
// outbound: its label, colour, status icon (a Material icon name), whether it can be pressed and
// what a press does.
struct ConnectionButtonState {
    enum class Label { none, tapToConnect, connecting, connected, disconnecting };

    Label label = Label::none;
    QRgb color = 0;
    QString icon;
    bool enabled = false;
    ConnectionPress press = ConnectionPress::none;

    // The label's text (empty for `none`).
    QString text(const Translations& texts) const;
    bool operator==(const ConnectionButtonState&) const = default;

    static constexpr QRgb orange = status_colours::connectionBusy;
    static constexpr QRgb green = status_colours::connectionOn;
    static constexpr QRgb red = status_colours::connectionFailed;
};

// A connected core shows "Connected" only once its outbound has a delay from 1 to 64999 ms; until
// then (no delay yet, or a timed-out test) it shows the orange "Connecting...", still pressable.
ConnectionButtonState connectionButtonState(const state::AsyncValue<ConnectionStatus>& connection, int delay);

}  // namespace zarvo
