#pragma once

#include "core/model/environment.h"
#include "core/state/providers.h"

#include <QString>

namespace zarvo {

struct AppInfoEntity {
    QString name;
    QString version;
    QString buildNumber;
    Release release = Release::general;
    QString operatingSystem;
    QString operatingSystemVersion;
    Environment environment = Environment::prod;

    bool operator==(const AppInfoEntity&) const = default;
    QString toString() const;

    // "Quarnel/1.2.3 (linux) like ClashMeta v2ray sing-box": the User-Agent of HTTP requests.
    QString userAgent() const;
    // The version, followed by the environment's name outside production.
    QString presentVersion() const;
    // Three lines: name, version, build number and environment; release; operating system.
    QString format() const;
};

size_t qHash(const AppInfoEntity& info, size_t seed = 0);

// The package information of this build; the environment comes from `environmentProvider`.
AppInfoEntity currentAppInfo(Environment environment);

extern const state::FutureProvider<AppInfoEntity> appInfoProvider;

}  // namespace zarvo
