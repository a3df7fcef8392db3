/*
 * Defines the core option preferences, each from its key, its default and, where needed, its
 * conversion, suggestions or validator. They are built during static initialisation, so what their
 * arguments use must be ready by then; the resolver addresses are compile-time constants. The
 * direct DNS default is tied to the region through a function that runs later, when a default is
 * needed.
 */
#include "core/preferences/config_options.h"

#include "utils/validators.h"

namespace zarvo {

namespace {

// Reads up to the terminating zero, so the array must end in one, as a u"" literal does.
QString resolver(const char16_t* address) { return QString::fromUtf16(address); }

std::vector<QString> directDnsSuggestions() {
    using namespace dns_resolvers;
    return {
        QStringLiteral("local"),
        QStringLiteral("udp://") + resolver(chinaResolver),
        QStringLiteral("udp://") + resolver(secondRemoteResolver),
        QStringLiteral("udp://") + resolver(secondRemoteResolverSibling),
        QStringLiteral("tcp://") + resolver(secondRemoteResolver),
        QStringLiteral("https://") + resolver(secondRemoteResolver) + QStringLiteral("/dns-query"),
        QStringLiteral("https://") + resolver(resolverHostName) + QStringLiteral("/dns-query"),
        resolver(thirdRemoteResolver),
        resolver(firstRemoteResolver),
    };
}

}  // namespace

bool isNotBlank(const QString& text) { return !text.trimmed().isEmpty(); }

QString defaultDirectDnsAddress(Region region) {
    return resolver(region == Region::cn ? dns_resolvers::chinaResolver : dns_resolvers::secondRemoteResolver);
}

const PreferenceProvider<Region, QString> ConfigOptions::region =
    PreferencesNotifier<Region, QString>::create(QStringLiteral("region"), Region::other, storedByName<Region>());

const PreferenceProvider<QString> ConfigOptions::directDnsAddress = PreferencesNotifier<QString>::create(
    QStringLiteral("direct-dns-address"), QStringLiteral("udp://") + resolver(dns_resolvers::secondRemoteResolver),
    {
        .defaultValueFunction = [](state::Ref& ref) -> std::optional<QString> {
            // The region is read, not watched, so a later change of region does not by itself
            // replace the address.
            return defaultDirectDnsAddress(ref.read(ConfigOptions::region));
        },
        .possibleValues = directDnsSuggestions(),
        .validator = isNotBlank,
    });

const PreferenceProvider<bool> ConfigOptions::enableTlsFragment =
    PreferencesNotifier<bool>::create(QStringLiteral("enable-tls-fragment"), false);

// The number goes through its decimal text because isPort checks text.
const PreferenceProvider<int> ConfigOptions::mixedPort = PreferencesNotifier<int>::create(
    QStringLiteral("mixed-port"), 12334, {.validator = [](const int& port) { return isPort(QString::number(port)); }});

const PreferenceProvider<bool> ConfigOptions::useXrayCoreWhenPossible =
    PreferencesNotifier<bool>::create(QStringLiteral("use-xray-core-when-possible"), true);

const PreferenceProvider<std::optional<QString>> ConfigOptions::extraSecurityProfileId =
    PreferencesNotifier<std::optional<QString>>::create(QStringLiteral("extra-security-profile-id"), std::nullopt);

const PreferenceProvider<std::optional<QString>> ConfigOptions::unblockerProfileId =
    PreferencesNotifier<std::optional<QString>>::create(QStringLiteral("unblocker-profile-id"), std::nullopt);

}  // namespace zarvo
