#pragma once

#include "core/model/failure.h"
#include "core/model/text_lookup.h"
#include "tavrikcore/core_interface/core_interface.h"

#include <QString>

namespace zarvo {

// Why the core could not be set up: what the user is told, in the app's language, wherever it
// blocks an action (a connect, an add or update of a profile), and what the log keeps.
struct CoreSetupFailure {
    enum class Reason {
        portTaken,   // another program listens on the core's port, or its owner cannot be checked
        notStarted,  // anything else: the library, the core's own set-up, the probe after it
    };
    Reason reason = Reason::notStarted;
    // For the log only: the core's own set-up text or the entry's failure.
    QString detail;

    static CoreSetupFailure of(const CoreInterfaceError& error);
    // The core refused its set-up with this text.
    static CoreSetupFailure refused(QString coreText) { return {Reason::notStarted, std::move(coreText)}; }

    // "Core error", and what happened.
    ErrorPair present(const TextLookup& texts) const;
    // The one sentence of a short notice (a toast): what happened.
    QString notice(const TextLookup& texts) const { return present(texts).message.value_or(QString()); }
    QString toString() const { return detail; }
    bool operator==(const CoreSetupFailure&) const = default;
};

}  // namespace zarvo
