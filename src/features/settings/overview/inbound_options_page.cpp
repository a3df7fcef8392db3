/*
 * Fills the inbound settings page with choice, switch and port rows, each bound to preferences of
 * ConfigOptions, and ends with the LAN sharing row. The two choice rows differ in their labels:
 * service modes are translated, TUN implementations are not. The constructor only assembles the
 * tiles; reading and writing the options is left to them.
 */
#include "features/settings/overview/inbound_options_page.h"

#include "features/common/widget/choice_preference_widget.h"
#include "features/settings/widget/lan_sharing_preference_widget.h"
#include "features/settings/widget/bound_switch_tile.h"
#include "features/settings/widget/settings_rows.h"
#include "singbox/options/config_options.h"

namespace zarvo {

namespace {
using Options = singbox::ConfigOptions;
}  // namespace

InboundOptionsPage::InboundOptionsPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("InboundOptionsPage"), QStringLiteral("pages.settings.inbound.title"),
                       std::move(back), parent) {
    ChoicePreferenceWidget<ServiceMode, QString>::Options mode;
    mode.titleKey = QStringLiteral("pages.settings.inbound.serviceMode");
    mode.icon = QStringLiteral("tune");
    // The choices come from the shared serviceModeChoices, copied into the QList the tile expects,
    // so which modes are offered is decided there and not on this page.
    mode.choices = QList<ServiceMode>(serviceModeChoices.begin(), serviceModeChoices.end());
    mode.presenter = optionLabel<ServiceMode>();
    addRow(new ChoicePreferenceWidget<ServiceMode, QString>(container, Options::serviceMode, std::move(mode)))
        ->setObjectName(QStringLiteral("serviceMode"));

    SwitchTile::Options strict;
    strict.titleKey = QStringLiteral("pages.settings.inbound.strictRoute");
    strict.icon = QStringLiteral("call_merge");
    addRow(new BoundSwitchTile(container, Options::strictRoute, strict))->setObjectName(QStringLiteral("strictRoute"));

    // The implementations go by their own names in every language.
    ChoicePreferenceWidget<TunImplementation, QString>::Options tun;
    tun.titleKey = QStringLiteral("pages.settings.inbound.tunImplementation");
    tun.icon = QStringLiteral("trip_origin");
    tun.choices = {TunImplementation::mixed, TunImplementation::system, TunImplementation::gvisor};
    // The translations argument is ignored on purpose, and the label is the option name itself.
    tun.presenter = [](const TunImplementation& value, const Translations&) { return QString::fromLatin1(optionName(value)); };
    addRow(new ChoicePreferenceWidget<TunImplementation, QString>(container, Options::tunImplementation, std::move(tun)))
        ->setObjectName(QStringLiteral("tunImplementation"));

    // Each port goes with the preference that enables it: mixedPort with enableMixedPort,
    // redirectPort with enableRedirectPort, directPort with enableDirectPort. Crossing a pair
    // would still compile, but the switch in one row would then govern another port.
    addRow(makePortTile(container, Options::mixedPort, &Options::enableMixedPort, QStringLiteral("pages.settings.inbound.mixedPort"),
                        QStringLiteral("mixedPort")));
    addRow(makePortTile(container, Options::redirectPort, &Options::enableRedirectPort,
                        QStringLiteral("pages.settings.inbound.redirectPort"), QStringLiteral("redirectPort")));
    addRow(makePortTile(container, Options::directPort, &Options::enableDirectPort, QStringLiteral("pages.settings.inbound.directPort"),
                        QStringLiteral("directPort")));
    // This widget sets its own object name. Its link carries the mixed port set above, so a link
    // copied before that port is changed keeps the old number.
    addRow(new LanSharingPreferenceWidget(container));
}

}  // namespace zarvo
