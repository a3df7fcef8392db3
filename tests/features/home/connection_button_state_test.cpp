// The connection button's look and press for every connection state and delay of the active
// outbound.

#include "features/home/model/connection_button_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarvo {
namespace {

using Label = ConnectionButtonState::Label;
using Status = state::AsyncValue<ConnectionStatus>;

// The delay rows sit on both sides of the limits: 0 and -1 are outside, 1 and 64999 inside, 65000
// outside again. Outside the range a connected core looks like one still connecting but stays
// enabled, so the user can switch it off.
TEST(ConnectionButtonStateTest, EveryStateAndDelayMapsToItsRow) {
    // A provider error that holds no connection status, unlike a disconnect that carries a
    // failure. The two rows share colour, icon and press, but the error has no label.
    const Status failed = Status::error(state::AsyncError::fromException(std::make_exception_ptr(std::runtime_error("no core"))));
    const struct {
        const char* name;
        Status status;
        // The rows that are not connected mostly use 120, a delay that would turn a connected
        // button green, to show that it has no effect there.
        int delay;
        Label label;
        // Written as 0xAARRGGBB, so the leading FF means fully opaque.
        QRgb color;
        const char* icon;
        bool enabled;
        // Toggle goes with a connected core, connect with a disconnected or failed one, and none
        // with the three disabled rows, so enabled and press must change together.
        ConnectionPress press;
    } table[] = {
        // A connected core is only green with a delay from 1 to 64999.
        {"connected, not measured", Status::data(ConnectionStatus::connected()), 0, Label::connecting, 0xFFFF9800, "error", true, ConnectionPress::toggle},
        {"connected, negative", Status::data(ConnectionStatus::connected()), -1, Label::connecting, 0xFFFF9800, "error", true, ConnectionPress::toggle},
        {"connected, 1 ms", Status::data(ConnectionStatus::connected()), 1, Label::connected, 0xFF5CD65C, "check", true, ConnectionPress::toggle},
        {"connected, 64999 ms", Status::data(ConnectionStatus::connected()), 64999, Label::connected, 0xFF5CD65C, "check", true, ConnectionPress::toggle},
        {"connected, 65000 ms", Status::data(ConnectionStatus::connected()), 65000, Label::connecting, 0xFFFF9800, "error", true, ConnectionPress::toggle},
        {"connected, 70000 ms", Status::data(ConnectionStatus::connected()), 70000, Label::connecting, 0xFFFF9800, "error", true, ConnectionPress::toggle},
        // The delay matters only while connected.
        {"connecting", Status::data(ConnectionStatus::connecting()), 120, Label::connecting, 0xFFFF9800, "more_horiz", false, ConnectionPress::none},
        {"disconnecting", Status::data(ConnectionStatus::disconnecting()), 120, Label::disconnecting, 0xFFFF9800, "more_horiz", false, ConnectionPress::none},
        {"disconnected", Status::data(ConnectionStatus::disconnected()), 120, Label::tapToConnect, 0xFFE5484D, "close", true, ConnectionPress::connect},
        {"disconnected by a failure", Status::data(ConnectionStatus::disconnected(ConnectionFailure::missingVpnPermission())), 0,
         Label::tapToConnect, 0xFFE5484D, "close", true, ConnectionPress::connect},
        {"error", failed, 120, Label::none, 0xFFE5484D, "close", true, ConnectionPress::connect},
        {"loading", Status::loading(), 120, Label::none, 0xFFFF9800, "more_horiz", false, ConnectionPress::none},
    };
    for (const auto& row : table) {
        // Adds the row's name to a failure message. The EXPECT checks do not stop the loop, so one
        // run reports the mismatches of several rows.
        SCOPED_TRACE(row.name);
        const ConnectionButtonState state = connectionButtonState(row.status, row.delay);
        EXPECT_EQ(state.label, row.label);
        EXPECT_EQ(state.color, row.color);
        EXPECT_EQ(state.icon, QString::fromLatin1(row.icon));
        EXPECT_EQ(state.enabled, row.enabled);
        EXPECT_EQ(state.press, row.press);
    }
}

}  // namespace
}  // namespace zarvo
