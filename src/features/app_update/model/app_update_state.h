#pragma once

#include "features/app_update/model/app_update_failure.h"
#include "features/app_update/model/remote_version_entity.h"

#include <QString>

#include <variant>

namespace zarvo {

namespace app_update {
struct Initial {
    bool operator==(const Initial&) const = default;
};
// This build's release kind does not allow the check.
struct Disabled {
    bool operator==(const Disabled&) const = default;
};
struct Checking {
    bool operator==(const Checking&) const = default;
};
struct Error {
    AppUpdateFailure failure;
    bool operator==(const Error&) const = default;
};
// A newer release exists.
struct Available {
    RemoteVersionEntity versionInfo;
    bool operator==(const Available&) const = default;
};
// A newer release exists and is the one stored as ignored.
struct Ignored {
    RemoteVersionEntity versionInfo;
    bool operator==(const Ignored&) const = default;
};
// The running version is the newest.
struct NotAvailable {
    bool operator==(const NotAvailable&) const = default;
};
}  // namespace app_update

using AppUpdateState = std::variant<app_update::Initial, app_update::Disabled, app_update::Checking, app_update::Error,
                                    app_update::Available, app_update::Ignored, app_update::NotAvailable>;

// "AppUpdateState.available(versionInfo: …)", "AppUpdateState.checking()", ...
QString toString(const AppUpdateState& state);

}  // namespace zarvo
