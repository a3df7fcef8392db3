/*
 * Turns the core's status into the connection status the app works with, and that status into
 * texts for different readers. Each conversion visits the variant with one handler per state and
 * no catch-all, so a state added without a handler fails to compile. Only the disconnected state
 * carries data, an optional failure, and the functions differ in whether they show it.
 */
#include "features/connection/model/connection_status.h"

#include "core/localization/translations.h"
#include "core/model/overloaded.h"

#include <QHash>

namespace zarvo {

// The stopped handler asks the whole status for its alert and passes it on as the failure; the
// other three states map one to one and drop whatever else the status holds.
ConnectionStatus ConnectionStatus::fromCoreStatus(const CoreStatus& status) {
    return std::visit(Overloaded{
                          [&](const CoreStatus::Stopped&) { return disconnected(status.getCoreAlert()); },
                          [](const CoreStatus::Starting&) { return connecting(); },
                          [](const CoreStatus::Started&) { return connected(); },
                          [](const CoreStatus::Stopping&) { return disconnecting(); },
                      },
                      status.value());
}

// A disconnected status reads differently with a failure: "CONNECTION FAILURE: " and the failure's
// text instead of "DISCONNECTED".
QString ConnectionStatus::format() const {
    return std::visit(Overloaded{
                          [](const Disconnected& d) {
                              return d.connectionFailure
                                         ? QStringLiteral("CONNECTION FAILURE: ") + d.connectionFailure->toString()
                                         : QStringLiteral("DISCONNECTED");
                          },
                          [](const Connecting&) { return QStringLiteral("CONNECTING"); },
                          [](const Connected&) { return QStringLiteral("CONNECTED"); },
                          [](const Disconnecting&) { return QStringLiteral("DISCONNECTING"); },
                      },
                      _value);
}

// The failure is left out on purpose of brevity in no state but this one: a failed and a plain
// disconnect both give the tap-to-connect text, so a caller that wants to show the failure has to
// read it from the status.
QString ConnectionStatus::present(const Translations& texts) const {
    const auto& t = texts.connection();
    return std::visit(Overloaded{
                          [&](const Disconnected&) { return t.tapToConnect(); },
                          [&](const Connecting&) { return t.connecting(); },
                          [&](const Connected&) { return t.connected(); },
                          [&](const Disconnecting&) { return t.disconnecting(); },
                      },
                      _value);
}

// Names the state and its field, with "null" for a disconnect without failure, so the two kinds of
// disconnect stay distinguishable.
QString ConnectionStatus::toString() const {
    return std::visit(Overloaded{
                          [](const Disconnected& d) {
                              return QStringLiteral("ConnectionStatus.disconnected(connectionFailure: ") +
                                     (d.connectionFailure ? d.connectionFailure->toString() : QStringLiteral("null")) +
                                     QLatin1Char(')');
                          },
                          [](const Connecting&) { return QStringLiteral("ConnectionStatus.connecting()"); },
                          [](const Connected&) { return QStringLiteral("ConnectionStatus.connected()"); },
                          [](const Disconnecting&) { return QStringLiteral("ConnectionStatus.disconnecting()"); },
                      },
                      _value);
}

// Starts from the index of the current state, which is the whole hash for a state without a
// failure. A failure's text is mixed in on top, so two disconnects with different failures usually
// hash apart.
std::size_t ConnectionStatus::hash() const {
    std::size_t seed = std::hash<std::size_t>()(_value.index());
    // Equal failures have equal text forms, so the text form's hash agrees with equality.
    if (const auto* d = as<Disconnected>(); d && d->connectionFailure)
        seed ^= qHash(d->connectionFailure->toString()) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

}  // namespace zarvo
