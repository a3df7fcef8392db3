/*
 * Builds the app's outside addresses from compile-time settings and checks whether a given address
 * may be opened or downloaded from. Base addresses lose their trailing slashes in build, so the
 * methods can append paths that start with a slash. Both checks compare against the repository
 * host, so changing the repository setting also changes what they accept.
 */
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
    // The setting is a comma-separated list: "a.example, b.example," gives two hosts, as the empty
    // last part is skipped and the space trimmed.
    for (const QString& host : QStringLiteral(ZARVO_RELEASE_DOWNLOAD_HOSTS).split(QLatin1Char(','), Qt::SkipEmptyParts))
        a.releaseDownloadHosts.append(host.trimmed());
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

QUrl AppAddresses::latestRelease() const {
    return QUrl(releaseList().toString() + QStringLiteral("/latest"));
}

QUrl AppAddresses::latestReleasePage() const {
    // The slash is stripped here too, since the repository field can be set without going through
    // build.
    return QUrl(repository.toString(QUrl::StripTrailingSlash) + QStringLiteral("/releases/latest"));
}

QUrl AppAddresses::geoIpLookup() const { return QUrl(geoIp + QStringLiteral("/geoip/")); }

// QUrl lower-cases the scheme when parsing, so the exact comparison also takes "HTTPS". The host
// must match as a whole, so a subdomain is refused, and so is an address with a user name or
// password.
bool AppAddresses::isTrustedDownloadedLink(const QUrl& url) const {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() &&
           url.host().compare(repository.host(), Qt::CaseInsensitive) == 0 && url.userInfo().isEmpty();
}

bool AppAddresses::isReleaseDownload(const QUrl& url) const {
    if (isTrustedDownloadedLink(url)) return true;
    // The same conditions as for a link, repeated because only the host may differ for the
    // download hosts.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    for (const QString& host : releaseDownloadHosts)
        if (url.host().compare(host, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const state::Provider<AppAddresses> appAddressesProvider(QStringLiteral("appAddressesProvider"), state::Lifetime::keepAlive,
                                                         [](state::Ref&) { return AppAddresses::build(); });

}  // namespace zarvo
