#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace zarvo {

// The schemes of the links the app is opened with.
bool isAppLinkScheme(QStringView scheme);

// What the redirect reads at the moment it runs.
struct RedirectInput {
    // The location being shown ("/settings?x=1", or a whole link such as "tavrik://import/...").
    QUrl location;
    // The link received and not yet used; the redirect empties it when it takes it.
    QString* pendingLink = nullptr;
    bool introCompleted = false;
    // Whether any profile exists now (a value still loading counts as none).
    std::function<bool()> hasAnyProfile;
    // Opens the add-profile sheet for a link after the current frame.
    std::function<void(const QString&)> openAddProfile;
};

// The location to go to instead of `input.location`, or none to stay. A link that is neither an
// import nor has a path of its own is logged (scheme and host only) when it is dropped.
std::optional<QString> redirectLocation(const RedirectInput& input);

}  // namespace zarvo
