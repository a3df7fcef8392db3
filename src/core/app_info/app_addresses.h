#pragma once

// The addresses the app reaches outside itself: its releases, the pages it links to and the
// first-run country lookup. They are build settings (the top CMakeLists); the ones a test must
// redirect are also entries of the container.

#include "core/state/providers.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zarvo {

struct AppAddresses {
    // The release API's base ("https://api.github.com"): the release list is at
    // "/repos/<owner>/<name>/releases" under it.
    QString releaseApi;
    QString repositoryOwner;
    QString repositoryName;
    // The source repository's page.
    QUrl repository;
    // The hosts the repository host hands its release downloads on to.
    QStringList releaseDownloadHosts;
    // The page of the licence file on the main branch.
    QUrl license;
    // The update feed: "appcast.xml" on the main branch.
    QUrl appcast;
    QUrl terms;
    QUrl privacy;
    // The country lookup's base: the lookup is at "/geoip/" under it.
    QString geoIp;

    // The addresses of this build.
    static AppAddresses build();

    QUrl releaseList() const;
    // The newest release in the release API, and its web page.
    QUrl latestRelease() const;
    QUrl latestReleasePage() const;
    QUrl geoIpLookup() const;

    // Whether an address taken from a downloaded document may be opened: https on the host of the
    // repository page.
    bool isTrustedDownloadedLink(const QUrl& url) const;
    // Whether a release download may come from `url`: https on the repository host or on one of
    // its download hosts.
    bool isReleaseDownload(const QUrl& url) const;
};

// This build's addresses (kept alive); tests override it with loopback ones.
extern const state::Provider<AppAddresses> appAddressesProvider;

}  // namespace zarvo
