/*
 * Fills the DNS settings page with rows, each bound to one preference of ConfigOptions. Two local
 * helpers make the address and strategy rows, so the remote and the direct resolver get the same
 * kind of tile and differ in preference, title and object name. The constructor adds the rows from
 * remote to direct and keeps no pointers to them; from then on each tile works with its own
 * preference through the container.
 */
#include "features/settings/overview/dns_options_page.h"

#include "features/common/widget/choice_preference_widget.h"
#include "features/settings/widget/bound_switch_tile.h"
#include "features/settings/widget/settings_rows.h"
#include "singbox/options/config_options.h"

namespace zarvo {

namespace {

using Options = singbox::ConfigOptions;

QWidget* addressTile(state::Container& container, const PreferenceProvider<QString>& preference, const char* titleKey,
                     const char* icon, const char* name) {
    ValuePreferenceWidget<QString>::Options options;
    options.titleKey = QString::fromLatin1(titleKey);
    options.icon = QString::fromLatin1(icon);
    auto* tile = new ValuePreferenceWidget<QString>(container, preference, std::move(options));
    tile->setObjectName(QString::fromLatin1(name));
    return tile;
}

// The tile's template arguments have to match those of the provider, DomainStrategy with QString,
// or the preference cannot be passed on.
QWidget* strategyTile(state::Container& container, const PreferenceProvider<DomainStrategy, QString>& preference,
                      const char* titleKey, const char* name) {
    ChoicePreferenceWidget<DomainStrategy, QString>::Options options;
    options.titleKey = QString::fromLatin1(titleKey);
    options.icon = QStringLiteral("sync_alt");
    // The tile offers what this list holds, so a strategy added to the enum has to be added here
    // too before either row can offer it.
    options.choices = {DomainStrategy::auto_, DomainStrategy::preferIpv6, DomainStrategy::preferIpv4,
                       DomainStrategy::ipv4Only, DomainStrategy::ipv6Only};
    options.presenter = optionLabel<DomainStrategy>();
    auto* tile = new ChoicePreferenceWidget<DomainStrategy, QString>(container, preference, std::move(options));
    tile->setObjectName(QString::fromLatin1(name));
    return tile;
}

}  // namespace

DnsOptionsPage::DnsOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("DnsOptionsPage"), QStringLiteral("pages.settings.dns.title"), std::move(back),
                       parent) {
    addRow(addressTile(container, Options::remoteDnsAddress, "pages.settings.dns.remoteDns", "vpn_lock", "remoteDns"));
    addRow(strategyTile(container, Options::remoteDnsDomainStrategy, "pages.settings.dns.remoteDnsDomainStrategy",
                        "remoteDnsDomainStrategy"));
    SwitchTile::Options fakeDns;
    fakeDns.titleKey = QStringLiteral("pages.settings.dns.enableFakeDns");
    fakeDns.icon = QStringLiteral("private_connectivity");
    // addRow hands the row back, which lets the object name be set in the same statement.
    addRow(new BoundSwitchTile(container, Options::enableFakeDns, fakeDns))->setObjectName(QStringLiteral("enableFakeDns"));
    addRow(addressTile(container, Options::directDnsAddress, "pages.settings.dns.directDns", "public", "directDns"));
    addRow(strategyTile(container, Options::directDnsDomainStrategy, "pages.settings.dns.directDnsDomainStrategy",
                        "directDnsDomainStrategy"));
}

}  // namespace zarvo
