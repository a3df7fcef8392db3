/*
 * Collects what the app knows about its build and system into one value and formats it for logs,
 * request headers and display. appInfoProvider takes the environment and passes it to
 * currentAppInfo, which adds the compile-time version and build number, the release kind and what
 * Qt reports of the system. The text methods only read those fields, so a copy with other values
 * formats consistently.
 */
#include "core/app_info/app_info.h"

#include <QCoreApplication>
#include <QHash>
#include <QSysInfo>

namespace zarvo {

// The calls are qualified with zarvo:: because the member toString hides the free functions of
// that name inside the class.
QString AppInfoEntity::toString() const {
    return QStringLiteral("AppInfoEntity(name: ") + name + QStringLiteral(", version: ") + version +
           QStringLiteral(", buildNumber: ") + buildNumber + QStringLiteral(", release: ") + zarvo::toString(release) +
           QStringLiteral(", operatingSystem: ") + operatingSystem + QStringLiteral(", operatingSystemVersion: ") +
           operatingSystemVersion + QStringLiteral(", environment: ") + zarvo::toString(environment) +
           QStringLiteral(")");
}

QString AppInfoEntity::userAgent() const {
    // The operating system here is the kernel type from currentAppInfo, such as "linux" or
    // "winnt", not the longer product name.
    return QStringLiteral("Quarnel/") + version + QStringLiteral(" (") + operatingSystem +
           QStringLiteral(") like ClashMeta v2ray sing-box");
}

// Version "1.2.3" stays "1.2.3" in production; elsewhere a space and the environment's name follow
// it.
QString AppInfoEntity::presentVersion() const {
    if (environment == Environment::prod) return version;
    return version + QLatin1Char(' ') + environmentName(environment);
}

// The line breaks sit inside the literals, after the environment's bracket and after the word
// "release"; the last line ends without one.
QString AppInfoEntity::format() const {
    return name + QStringLiteral(" v") + version + QStringLiteral(" (") + buildNumber + QStringLiteral(") [") +
           environmentName(environment) + QStringLiteral("]\n") + releaseName(release) +
           QStringLiteral(" release\n") + operatingSystem + QStringLiteral(" [") + operatingSystemVersion +
           QStringLiteral("]");
}

// Hashes the same fields that the defaulted equality compares, so equal values get equal hashes. A
// field taken out of the comparison must be taken out here as well. The enumerations are hashed
// through their integer values.
size_t qHash(const AppInfoEntity& i, size_t seed) {
    return qHashMulti(seed, i.name, i.version, i.buildNumber, static_cast<int>(i.release), i.operatingSystem,
                      i.operatingSystemVersion, static_cast<int>(i.environment));
}

AppInfoEntity currentAppInfo(Environment environment) {
    QString name = QCoreApplication::applicationName();
    // Stands in when Qt has no application name to give.
    if (name.isEmpty()) name = QStringLiteral("Zarvo");
    // The values are matched to the fields by position. Most are strings, so swapping two of them,
    // or reordering the fields in the struct, would still compile and put texts in the wrong
    // place.
    return AppInfoEntity{name,
                         QStringLiteral(ZARVO_VERSION),
                         QStringLiteral(ZARVO_BUILD_NUMBER),
                         readRelease(),
                         QSysInfo::kernelType(),
                         QSysInfo::prettyProductName(),
                         environment};
}

const state::FutureProvider<AppInfoEntity> appInfoProvider(QStringLiteral("appInfoProvider"), state::Lifetime::keepAlive,
                                                           [](state::Ref& ref) -> QCoro::Task<AppInfoEntity> {
                                                               const Environment env = ref.watch(environmentProvider);
                                                               co_return currentAppInfo(env);
                                                           });

}  // namespace zarvo
