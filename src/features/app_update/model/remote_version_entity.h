#pragma once

#include "core/model/environment.h"

#include <QDateTime>
#include <QString>

namespace zarvo {

// A published release of the app.
struct RemoteVersionEntity {
    // Without the "v" prefix, the pre-release part, the build part and the flavour suffix.
    QString version;
    // The part after "+", or "".
    QString buildNumber;
    // The tag as published.
    QString releaseTag;
    bool preRelease = false;
    // The release's page.
    QString url;
    QDateTime publishedAt;
    Environment flavor = Environment::prod;

    bool operator==(const RemoteVersionEntity&) const = default;

    // The version, followed by a space and the flavour's name outside production ("2.5.7 dev").
    QString presentVersion() const;
    // "RemoteVersionEntity(version: …, buildNumber: …, releaseTag: …, preRelease: …, url: …,
    // publishedAt: …, flavor: Environment.prod)".
    QString toString() const;
};

}  // namespace zarvo
