/*
 * Builds the share link and its QR text by plain concatenation, so only the password is escaped.
 */
#include "features/settings/model/lan_sharing_link.h"

#include <QUrl>

namespace zarvo {

QString lanSharingLink(const QString& address, int port, const QString& password) {
    // A colon marks IPv6; an address already in brackets is left alone, so they aren't doubled.
    const bool ipv6 = address.contains(QLatin1Char(':')) && !address.startsWith(QLatin1Char('['));
    const QString host = ipv6 ? QLatin1Char('[') + address + QLatin1Char(']') : address;
    QString link = QStringLiteral("socks://");
    // For example, the password "a@b" is written as "a%40b", leaving one bare "@" before the host.
    if (!password.isEmpty())
        link += QStringLiteral("tavrik:") + QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@');
    return link + host + QLatin1Char(':') + QString::number(port);
}

QString lanSharingQrText(const QString& link) {
    return QStringLiteral("#profile-title: LAN only\n") + link + QStringLiteral("#LAN only");
}

}  // namespace zarvo
