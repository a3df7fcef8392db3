#include "core/app_info/app_addresses.h"

namespace zarvo {

namespace {

QString withoutTrailingSlash(QString base) {
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

}  // namespace

AppAddresses AppAddresses::build() {
    AppAddresses a;
    a.releaseApi = withoutTrailingSlash(QStringLiteral(ZARVO_RELEASE_API_URL));
    a.repositoryOwner = QStringLiteral(ZARVO_REPOSITORY_OWNER);
    a.repositoryName = QStringLiteral(ZARVO_REPOSITORY_NAME);
    const QString repository = withoutTrailingSlash(QStringLiteral(ZARVO_REPOSITORY_URL));
    a.repository = QUrl(repository);
    a.license = QUrl(repository + QStringLiteral("/blob/main/LICENSE.md"));
    a.appcast = QUrl(withoutTrailingSlash(QStringLiteral(ZARVO_RAW_FILES_URL)) + QStringLiteral("/main/appcast.xml"));
    a.terms = QUrl(QStringLiteral(ZARVO_TERMS_URL));
    a.privacy = QUrl(QStringLiteral(ZARVO_PRIVACY_URL));
    a.geoIp = withoutTrailingSlash(QStringLiteral(ZARVO_GEOIP_URL));
    return a;
}

QUrl AppAddresses::releaseList() const {
    return QUrl(releaseApi + QStringLiteral("/repos/") + repositoryOwner + QLatin1Char('/') + repositoryName +
                QStringLiteral("/releases"));
}

QUrl AppAddresses::geoIpLookup() const { return QUrl(geoIp + QStringLiteral("/geoip/")); }

bool AppAddresses::isTrustedDownloadedLink(const QUrl& url) const {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() &&
           url.host().compare(repository.host(), Qt::CaseInsensitive) == 0 && url.userInfo().isEmpty();
}

const state::Provider<AppAddresses> appAddressesProvider(QStringLiteral("appAddressesProvider"), state::Lifetime::keepAlive,
                                                         [](state::Ref&) { return AppAddresses::build(); });

}  // namespace zarvo
