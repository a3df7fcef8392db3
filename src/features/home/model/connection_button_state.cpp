/*
 * Maps a connection state and a delay to the look and the press action of the connection button,
 * without keeping any state. The checks run from error through loading to the single statuses, and
 * the first match decides.
 */
#include "features/home/model/connection_button_state.h"

#include "core/localization/translations.h"

namespace zarvo {

namespace {
// The first delay, in milliseconds, that counts as no answer: 64999 is still a delay, 65000 is
// not.
constexpr int kNoAnswerFrom = 65000;

ConnectionButtonState look(ConnectionButtonState::Label label, QRgb color, const char* icon, bool enabled, ConnectionPress press) {
    return {label, color, QString::fromLatin1(icon), enabled, press};
}
}  // namespace

QString ConnectionButtonState::text(const Translations& texts) const {
    switch (label) {
    case Label::none: return {};
    case Label::tapToConnect: return texts.connection().tapToConnect();
    case Label::connecting: return texts.connection().connecting();
    case Label::connected: return texts.connection().connected();
    case Label::disconnecting: return texts.connection().disconnecting();
    }
    // Reached only with a value outside the enum, as each label returns above.
    return {};
}

ConnectionButtonState connectionButtonState(const state::AsyncValue<ConnectionStatus>& connection, int delay) {
    using L = ConnectionButtonState::Label;
    constexpr QRgb orange = ConnectionButtonState::orange;
    constexpr QRgb red = ConnectionButtonState::red;
    // Tested before the value is looked at, so an error gives the red button whatever else the
    // state holds, and a press tries to connect again.
    if (connection.hasError()) return look(L::none, red, "close", true, ConnectionPress::connect);
    if (!connection.isData()) return look(L::none, orange, "more_horiz", false, ConnectionPress::none);
    const ConnectionStatus& status = connection.requireValue();
    if (status.is<ConnectionStatus::Connected>()) {
        // Delays of 0 and 65000 both end here, while 1 and 64999 go on to green. The press stays
        // `toggle`, so a core without a working outbound can still be disconnected.
        if (delay <= 0 || delay >= kNoAnswerFrom) return look(L::connecting, orange, "error", true, ConnectionPress::toggle);
        return look(L::connected, ConnectionButtonState::green, "check", true, ConnectionPress::toggle);
    }
    if (status.is<ConnectionStatus::Connecting>()) return look(L::connecting, orange, "more_horiz", false, ConnectionPress::none);
    if (status.is<ConnectionStatus::Disconnecting>())
        return look(L::disconnecting, orange, "more_horiz", false, ConnectionPress::none);
    return look(L::tapToConnect, red, "close", true, ConnectionPress::connect);
}

}  // namespace zarvo
