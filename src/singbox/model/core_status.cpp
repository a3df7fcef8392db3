/*
 * Translates the core's reports into the app's own status and from there into connection failures
 * and log text. A core response becomes one of four states, and only the stopped state carries an
 * alert and a message. The failure is derived from that alert on request, so a stop without an
 * alert is an ordinary stop and yields no failure.
 */
#include "singbox/model/core_status.h"

#include "core/model/overloaded.h"

#include <QHash>

#include <functional>

namespace zarvo {

namespace {

// Folds the core's message types into fewer alerts, so the exact type is lost: a parsing error and
// a reading error both become emptyConfiguration, for example. What tells them apart afterwards is
// the message kept beside the alert.
std::optional<CoreAlert> alertOf(tcore::MessageType type) {
    switch (type) {
    case tcore::EMPTY: return std::nullopt;
    case tcore::EMPTY_CONFIGURATION:
    case tcore::ERROR_BUILDING_CONFIG:
    case tcore::ERROR_PARSING_CONFIG:
    case tcore::ERROR_READING_CONFIG:
    case tcore::ERROR_EXTENSION: return CoreAlert::emptyConfiguration;
    case tcore::START_COMMAND_SERVER: return CoreAlert::startCommandServer;
    case tcore::CREATE_SERVICE:
    case tcore::ALREADY_STOPPED: return CoreAlert::createService;
    case tcore::START_SERVICE:
    case tcore::UNEXPECTED_ERROR:
    case tcore::ALREADY_STARTED:
    case tcore::INSTANCE_NOT_FOUND:
    case tcore::INSTANCE_NOT_STOPPED:
    case tcore::INSTANCE_NOT_STARTED: return CoreAlert::startService;
    // Protobuf can deliver enum numbers that have no name here, so the switch needs this way out.
    default: break;
    }
    return std::nullopt;  // a type this build does not know reads as EMPTY
}

}  // namespace

// These names also open the failure texts built in getCoreAlert, so renaming one changes those
// texts. The switch has no default, which lets the compiler warn when a new alert is not handled.
QString coreAlertName(CoreAlert alert) {
    switch (alert) {
    case CoreAlert::foreignVpn: return QStringLiteral("foreignVpn");
    case CoreAlert::requestVPNPermission: return QStringLiteral("requestVPNPermission");
    case CoreAlert::requestNotificationPermission: return QStringLiteral("requestNotificationPermission");
    case CoreAlert::emptyConfiguration: return QStringLiteral("emptyConfiguration");
    case CoreAlert::startCommandServer: return QStringLiteral("startCommandServer");
    case CoreAlert::createService: return QStringLiteral("createService");
    case CoreAlert::startService: return QStringLiteral("startService");
    case CoreAlert::alreadyStarted: return QStringLiteral("alreadyStarted");
    case CoreAlert::startFailed: return QStringLiteral("startFailed");
    }
    return QString();
}

QString toString(CoreAlert alert) { return QStringLiteral("CoreAlert.") + coreAlertName(alert); }

CoreStatus CoreStatus::fromCoreInfo(const tcore::CoreInfoResponse& response) {
    switch (response.corestate()) {
    // The three states other than stopped drop the response's message and its type.
    case tcore::STARTING: return starting();
    case tcore::STARTED: return started();
    case tcore::STOPPING: return stopping();
    default:  // STOPPED, and a state this build does not know
        return stopped(alertOf(response.messagetype()), QString::fromStdString(response.message()));
    }
}

// Empty for a core that is not stopped and for a stop without an alert, so callers can take any
// value as a real failure.
std::optional<ConnectionFailure> CoreStatus::getCoreAlert() const {
    const auto* stop = as<Stopped>();
    if (!stop || !stop->alert) return std::nullopt;
    switch (*stop->alert) {
    case CoreAlert::emptyConfiguration: return ConnectionFailure::invalidConfig(stop->message);
    case CoreAlert::requestNotificationPermission: return ConnectionFailure::missingNotificationPermission(stop->message);
    case CoreAlert::requestVPNPermission: return ConnectionFailure::missingVpnPermission(stop->message);
    case CoreAlert::foreignVpn:
        // Passes on a typed error object and not a text, so the details of the other VPN stay
        // available to whoever handles the failure.
        return ConnectionFailure::unexpected(ErrorObject(ZarvoForeignVpnBlock{stop->foreignVpn}));
    case CoreAlert::startCommandServer:
    case CoreAlert::createService:
    case CoreAlert::startService:
    case CoreAlert::alreadyStarted:
    case CoreAlert::startFailed:
        // These alerts have no failure kind of their own, so the name goes into the text:
        // startService gives one that begins with "startService - ".
        return ConnectionFailure::unexpected(coreAlertName(*stop->alert) + QStringLiteral(" - ") + textOrNull(stop->message));
    }
    return std::nullopt;
}

QString CoreStatus::toString() const {
    return std::visit(Overloaded{
                          [](const Stopped& s) {
                              // The free function needs its namespace here, because inside the
                              // class the member toString hides it.
                              return QStringLiteral("CoreStatus.stopped(alert: ") +
                                     (s.alert ? zarvo::toString(*s.alert) : QStringLiteral("null")) +
                                     QStringLiteral(", message: ") + textOrNull(s.message) + QLatin1Char(')');
                          },
                          [](const Starting&) { return QStringLiteral("CoreStatus.starting()"); },
                          [](const Started&) { return QStringLiteral("CoreStatus.started()"); },
                          [](const Stopping&) { return QStringLiteral("CoreStatus.stopping()"); },
                      },
                      _value);
}

std::size_t CoreStatus::hash() const {
    // Starts from the index of the state, which alone tells the three states without data apart.
    std::size_t seed = std::hash<std::size_t>()(_value.index());
    if (const auto* stop = as<Stopped>()) {
        const auto combine = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        // A missing alert counts as 0 and a present one is shifted by one, so an alert whose own
        // hash is 0 still differs from none. The message follows the same scheme.
        combine(stop->alert ? std::hash<int>()(static_cast<int>(*stop->alert)) + 1 : 0);
        combine(stop->message ? qHash(*stop->message) + 1 : 0);
    }
    return seed;
}

}  // namespace zarvo
