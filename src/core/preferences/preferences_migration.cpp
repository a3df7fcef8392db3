/*
 * Upgrades stored preferences step by step and falls back to an empty store when that fails. The
 * start-up function runs PreferencesMigration, which reads the saved version, runs the steps from
 * there up to currentVersion and records the new number after each. The version 1 step converts
 * old values, moves some to new keys and deletes others. A refused write ends the run and is
 * passed up to the start-up function, while a value of the wrong type is only logged and skipped.
 */
#include "core/preferences/preferences_migration.h"

#include "core/logger/logger.h"

#include <QElapsedTimer>

namespace zarvo {

namespace {

const log::Logger& migrationLogger() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static const log::Logger logger(QStringLiteral("PreferencesMigration"), log::Category::infrastructure);
    return logger;
}

const log::Logger& version1Logger() {
    static const log::Logger logger(QStringLiteral("PreferencesVersion1Migration"), log::Category::infrastructure);
    return logger;
}

// Current names pass through unchanged, systemProxy becomes system-proxy and tun becomes vpn. Text
// that matches no line gives system-proxy.
QString newServiceMode(const QString& old) {
    if (old == u"proxy" || old == u"system-proxy" || old == u"vpn") return old;
    if (old == u"systemProxy") return QStringLiteral("system-proxy");
    if (old == u"tun") return QStringLiteral("vpn");
    return QStringLiteral("system-proxy");
}

// Turns the old switch words into strategy names: enable gives prefer_ipv4 and only gives
// ipv6_only. Text that matches no line gives ipv4_only.
QString newIpv6Mode(const QString& old) {
    if (old == u"ipv4_only" || old == u"prefer_ipv4" || old == u"ipv6_only") return old;
    if (old == u"enable") return QStringLiteral("prefer_ipv4");
    if (old == u"prefer") return QStringLiteral("prefer_ipv6");
    if (old == u"only") return QStringLiteral("ipv6_only");
    return QStringLiteral("ipv4_only");
}

// Turns the old camel-case names into the underscore form, as ipv4Only into ipv4_only. Text that
// matches no line gives an empty text, not a chosen strategy as in the two functions above.
QString newDomainStrategy(const QString& old) {
    if (old == u"ipv4_only" || old == u"prefer_ipv4" || old == u"ipv6_only") return old;
    if (old == u"preferIpv6") return QStringLiteral("prefer_ipv6");
    if (old == u"preferIpv4") return QStringLiteral("prefer_ipv4");
    if (old == u"ipv4Only") return QStringLiteral("ipv4_only");
    if (old == u"ipv6Only") return QStringLiteral("ipv6_only");
    return QString();
}

// The text under `key`, nothing when absent; a value of another type is logged and skipped.
std::optional<QString> textAt(PreferencesStore& store, const QString& key) {
    if (!store.contains(key)) return std::nullopt;
    const auto value = store.get(key);
    if (value) {
        if (const auto* text = std::get_if<QString>(&*value)) return *text;
    }
    // Reached for a value of another type and for one that get cannot return, such as a JSON null.
    // The callers treat the empty result as success, so one odd value does not stop the migration.
    version1Logger().warning(QStringLiteral("skipping [%1]: the stored value is not a text").arg(key));
    return std::nullopt;
}

}  // namespace

std::expected<void, QString> PreferencesMigration::migrate() {
    const auto& logger = migrationLogger();
    // A new store has no version key, so it starts at 0 too: the step finds nothing to change and
    // version 1 is recorded.
    int version = 0;
    if (_store.contains(versionKey)) {
        const auto stored = _store.get(versionKey);
        const auto* number = stored ? std::get_if<qint64>(&*stored) : nullptr;
        // The range is checked before the cast to int. A negative or too large number, or a value
        // that is not an integer, leaves the version at 0, so the steps run from the beginning.
        if (number && *number >= 0 && *number <= std::numeric_limits<int>::max())
            version = static_cast<int>(*number);
        else
            logger.warning(QStringLiteral("unreadable version under [%1], migrating from v0").arg(versionKey));
    }
    if (version == currentVersion) {
        logger.debug(QStringLiteral("already using the latest version (v%1)").arg(version));
        return {};
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    logger.debug(QStringLiteral("migrating from v[%1] to v[%2]").arg(version).arg(currentVersion));
    // The index is the version being left: case 0 takes the store from 0 to 1. A new step needs
    // both a higher currentVersion and its own case, since without a case done keeps its initial
    // success and the version still advances. A stored version above currentVersion runs no step
    // and stays as it is.
    for (int i = version; i < currentVersion; ++i) {
        logger.debug(QStringLiteral("step [%1](v%2)").arg(i).arg(i + 1));
        std::expected<void, QString> done;
        switch (i) {
        case 0: done = PreferencesVersion1Migration(_store).migrate(); break;
        }
        if (!done) return done;
        // Recorded only after the step succeeded, so the number never claims a step that stopped
        // halfway.
        if (auto stored = _store.set(versionKey, StoredValue(qint64(i + 1))); !stored) return stored;
    }
    logger.debug(QStringLiteral("migration took [%1]ms").arg(stopwatch.elapsed()));
    return {};
}

std::expected<void, QString> PreferencesVersion1Migration::migrateValue(const QString& key,
                                                                        QString (*convert)(const QString&)) {
    const auto old = textAt(_store, key);
    if (!old) return {};
    const QString next = convert(*old);
    version1Logger().debug(QStringLiteral("changing %1 from [%2] to [%3]").arg(key, *old, next));
    return _store.set(key, next);
}

// When the old key holds a text, its converted form replaces whatever the new key holds. When it
// is absent or not a text, the new key is left alone.
std::expected<void, QString> PreferencesVersion1Migration::moveValue(const QString& oldKey, const QString& newKey,
                                                                     QString (*convert)(const QString&)) {
    const auto old = textAt(_store, oldKey);
    if (!old) return {};
    const QString next = convert(*old);
    version1Logger().debug(
        QStringLiteral("changing [%1] = [%2] to [%3] = [%4]").arg(oldKey, *old, newKey, next));
    if (auto removed = _store.remove(oldKey); !removed) return removed;
    return _store.set(newKey, next);
}

// Handled apart from moveValue because the port is an integer, which textAt would skip; the number
// moves over unchanged.
std::expected<void, QString> PreferencesVersion1Migration::moveDirectPort() {
    const QString oldKey = QStringLiteral("localDns-port");
    if (!_store.contains(oldKey)) return {};
    const auto value = _store.get(oldKey);
    const auto* port = value ? std::get_if<qint64>(&*value) : nullptr;
    if (!port) {
        version1Logger().warning(QStringLiteral("skipping [%1]: the stored value is not an integer").arg(oldKey));
        return {};
    }
    version1Logger().debug(QStringLiteral("changing [localDns-port] to [direct-port]"));
    const qint64 directPort = *port;
    if (auto removed = _store.remove(oldKey); !removed) return removed;
    return _store.set(QStringLiteral("direct-port"), StoredValue(directPort));
}

std::expected<void, QString> PreferencesVersion1Migration::migrate() {
    if (auto r = migrateValue(QStringLiteral("service-mode"), newServiceMode); !r) return r;
    if (auto r = migrateValue(QStringLiteral("ipv6-mode"), newIpv6Mode); !r) return r;
    if (auto r = moveValue(QStringLiteral("remote-domain-dns-strategy"), QStringLiteral("remote-dns-domain-strategy"),
                           newDomainStrategy);
        !r)
        return r;
    if (auto r = moveValue(QStringLiteral("direct-domain-dns-strategy"), QStringLiteral("direct-dns-domain-strategy"),
                           newDomainStrategy);
        !r)
        return r;
    if (auto r = moveDirectPort(); !r) return r;
    // Removing an absent key succeeds without a save, so stores that never had some of these keys
    // pass too.
    for (const char* key : {"execute-config-as-is", "enable-tun", "set-system-proxy", "cron_profiles_update"}) {
        if (auto r = _store.remove(QString::fromLatin1(key)); !r) return r;
    }
    return {};
}

std::expected<void, QString> migratePreferencesAtStartup(PreferencesStore& store) {
    auto migrated = PreferencesMigration(store).migrate();
    if (migrated) return {};
    const auto& logger = log::Logger::bootstrap();
    logger.error(QStringLiteral("preferences migration failed"), migrated.error());
    logger.info(QStringLiteral("clearing preferences"));
    return store.clear();
}

}  // namespace zarvo
