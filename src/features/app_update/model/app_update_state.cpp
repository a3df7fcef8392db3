/*
 * Prints an update state by visiting the variant, with one lambda for each alternative; those that
 * carry a failure or a release add its own text.
 */
#include "features/app_update/model/app_update_state.h"

#include "core/model/overloaded.h"

namespace zarvo {

QString toString(const AppUpdateState& state) {
    using namespace app_update;
    // There is no catch-all lambda, so a new alternative in AppUpdateState fails to compile until
    // it gets a case here. std::visit also needs the same return type, QString, from every lambda.
    return std::visit(
        Overloaded{
            [](const Initial&) { return QStringLiteral("AppUpdateState.initial()"); },
            [](const Disabled&) { return QStringLiteral("AppUpdateState.disabled()"); },
            [](const Checking&) { return QStringLiteral("AppUpdateState.checking()"); },
            [](const Error& s) { return QStringLiteral("AppUpdateState.error(") + s.failure.toString() + QLatin1Char(')'); },
            [](const Available& s) {
                return QStringLiteral("AppUpdateState.available(versionInfo: ") + s.versionInfo.toString() + QLatin1Char(')');
            },
            [](const Ignored& s) {
                return QStringLiteral("AppUpdateState.ignored(versionInfo: ") + s.versionInfo.toString() + QLatin1Char(')');
            },
            [](const NotAvailable&) { return QStringLiteral("AppUpdateState.notAvailable()"); },
        },
        state);
}

}  // namespace zarvo
