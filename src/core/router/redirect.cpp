/*
 * Decides where a location leads. It first settles on at most one link, then sends everything to
 * the intro until that is completed; afterwards import links go to the add-profile callback and
 * other links become a path inside the app. A run can have effects outside its result: it may
 * empty the pending link and call `openAddProfile`.
 */
#include "core/router/redirect.h"

#include "core/logger/logger.h"

#include <QUrlQuery>

namespace zarvo {

namespace {
const log::Logger& routerLogger() {
    static const log::Logger logger(QStringLiteral("router"));
    return logger;
}
}  // namespace

bool isAppLinkScheme(QStringView scheme) {
    static const QStringList schemes{QStringLiteral("tavrik"),  QStringLiteral("v2ray"),     QStringLiteral("v2rayn"),
                                     QStringLiteral("v2rayng"), QStringLiteral("clash"),     QStringLiteral("clashmeta"),
                                     QStringLiteral("sing-box")};
    return schemes.contains(scheme.toString(), Qt::CaseInsensitive);
}

std::optional<QString> redirectLocation(const RedirectInput& in) {
    const QUrl& location = in.location;
    // The link, by precedence: the location itself, the pending link (used once), the "url" query.
    std::optional<QString> link;
    if (isAppLinkScheme(location.scheme())) {
        link = location.toString(QUrl::FullyEncoded);
    } else if (in.pendingLink && !in.pendingLink->isEmpty()) {
        link = *in.pendingLink;
        // Emptied so that a later run does not take it again; before the intro is done, the link
        // lives on in the `url` query built below.
        in.pendingLink->clear();
    } else if (const QUrlQuery query(location); query.hasQueryItem(QStringLiteral("url"))) {
        link = query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    }

    if (!in.introCompleted) {
        if (!link) return QStringLiteral("/intro");
        return QStringLiteral("/intro?url=") + QString::fromLatin1(QUrl::toPercentEncoding(*link));
    }

    const QUrl linkUrl = link ? QUrl(*link) : QUrl();
    const bool isImport = link && linkUrl.host() == u"import";
    auto describe = [&linkUrl] {
        return QStringLiteral("scheme [") + linkUrl.scheme() + QStringLiteral("] host [") + linkUrl.host() + QLatin1Char(']');
    };

    // The empty scheme tells the intro page from a link whose path happens to be `/intro`.
    if (location.path() == u"/intro" && location.scheme().isEmpty()) {
        if (isImport && in.openAddProfile) {
            in.openAddProfile(*link);
        } else if (link) {
            routerLogger().info(QStringLiteral("link dropped after the intro: ") + describe());
        }
        return QStringLiteral("/home");
    }
    if (isImport) {
        if (in.openAddProfile) in.openAddProfile(*link);
        return QStringLiteral("/home");
    }
    if (!link) {
        if (location.path().contains(QStringLiteral("chain-options")) && in.hasAnyProfile && !in.hasAnyProfile())
            return QStringLiteral("/settings");
        return std::nullopt;
    }
    QString target = linkUrl.path(QUrl::FullyEncoded);
    if (target.isEmpty()) {
        routerLogger().info(QStringLiteral("link without a path opens home: ") + describe());
        target = QStringLiteral("/");
    }
    if (linkUrl.hasQuery()) target += QLatin1Char('?') + linkUrl.query(QUrl::FullyEncoded);
    return target;
}

}  // namespace zarvo
