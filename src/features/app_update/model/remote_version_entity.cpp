/*
 * Builds the two texts of a release: a short one for display, which names the flavour only outside
 * production, and a full one with all fields.
 */
#include "features/app_update/model/remote_version_entity.h"

namespace zarvo {

QString RemoteVersionEntity::presentVersion() const {
    if (flavor == Environment::prod) return version;
    return version + QLatin1Char(' ') + environmentName(flavor);
}

// The flavour's toString needs the `zarvo::` prefix, because this member hides the free function
// of the same name.
QString RemoteVersionEntity::toString() const {
    return QStringLiteral("RemoteVersionEntity(version: ") + version + QStringLiteral(", buildNumber: ") + buildNumber +
           QStringLiteral(", releaseTag: ") + releaseTag + QStringLiteral(", preRelease: ") +
           (preRelease ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", url: ") + url +
           QStringLiteral(", publishedAt: ") + publishedAt.toString(Qt::ISODateWithMs) + QStringLiteral(", flavor: ") +
           zarvo::toString(flavor) + QLatin1Char(')');
}

}  // namespace zarvo
