/*
 * Passes incoming links on to listeners and finds one among the program's arguments.
 */
#include "core/router/app_links.h"

#include "core/router/redirect.h"

#include <QUrl>

namespace zarvo {

void AppLinks::deliver(const QString& link) {
    if (link.isEmpty()) return;
    // Stored before the signal goes out, so a slot that calls `latest` already sees this link.
    _latest = link;
    emit linkReceived(link);
}

const state::Provider<std::shared_ptr<AppLinks>> appLinksSourceProvider(
    QStringLiteral("appLinksSourceProvider"), state::Lifetime::keepAlive,
    [](state::Ref&) { return std::make_shared<AppLinks>(); });

QString linkFromArguments(const QStringList& arguments) {
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i]);
        if (url.isValid() && isAppLinkScheme(url.scheme())) return arguments[i];
    }
    return {};
}

}  // namespace zarvo
