/*
 * Sorts an interface error into one of two reasons and turns a reason into translated title and
 * message.
 */
#include "tavrikcore/core_setup_failure.h"

namespace zarvo {

CoreSetupFailure CoreSetupFailure::of(const CoreInterfaceError& error) {
    // Only a foreign listener counts as a taken port; the error's text is kept unchanged as the
    // detail.
    const Reason reason = error.kind == CoreInterfaceError::Kind::foreignListener ? Reason::portTaken : Reason::notStarted;
    return {reason, error.message};
}

ErrorPair CoreSetupFailure::present(const TextLookup& texts) const {
    const QString message = reason == Reason::portTaken ? QStringLiteral("errors.connectivity.corePortTaken")
                                                        : QStringLiteral("errors.connectivity.coreNotStarted");
    return {texts(QStringLiteral("errors.connectivity.core")), texts(message)};
}

}  // namespace zarvo
