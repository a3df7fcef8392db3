/*
 * Fills the TLS tricks page and keeps its rows in step with the fragment switch. Every row after
 * that switch is also collected in a local list, and one observer at the end of the constructor
 * enables or disables the whole list whenever the preference changes. The label function for
 * packet values stands outside the page class and shares the list of known values with the choice
 * row.
 */
#include "features/settings/overview/tls_tricks_page.h"

#include "core/state/view_subscription.h"
#include "features/common/widget/choice_preference_widget.h"
#include "features/settings/widget/bound_switch_tile.h"
#include "features/settings/widget/settings_rows.h"
#include "singbox/options/config_options.h"
#include "ui/texts.h"

namespace zarvo {

namespace {

using Options = singbox::ConfigOptions;

// Serves both as the choices of the packets row, in this order, and as the test for which values
// have a translated label. A value added here also needs a text under the matching key.
const QStringList kFragmentPackets{QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),
                                   QStringLiteral("1-3"),      QStringLiteral("1-4"), QStringLiteral("1-5")};

SwitchTile::Options switchRow(const char* titleKey, const char* icon) {
    SwitchTile::Options options;
    options.titleKey = QString::fromLatin1(titleKey);
    options.icon = QString::fromLatin1(icon);
    return options;
}

}  // namespace

QString presentFragmentPackets(const QString& value, const Translations& texts) {
    if (value == u"tlshello") return ui::textAt(texts, u"pages.settings.tlsTricks.packetsTlsHello", value);
    if (kFragmentPackets.contains(value)) {
        // The key is made from the value with the dash turned into an underscore: "1-3" gives
        // "pages.settings.tlsTricks.packets1_3". The value is copied first because replace changes
        // the string in place. "tlshello" has been dealt with above, as its key does not follow
        // this pattern.
        const QString key = QStringLiteral("pages.settings.tlsTricks.packets") + QString(value).replace(u'-', u'_');
        return ui::textAt(texts, key, value);
    }
    return value;
}

TlsTricksPage::TlsTricksPage(state::Container& container, std::function<void()> back, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("TlsTricksPage"), QStringLiteral("pages.settings.tlsTricks.title"),
                       std::move(back), parent) {
    addRow(new BoundSwitchTile(container, Options::enableTlsFragment, switchRow("pages.settings.tlsTricks.enable", "content_cut")))
        ->setObjectName(QStringLiteral("enableFragment"));

    ChoicePreferenceWidget<QString>::Options packets;
    packets.titleKey = QStringLiteral("pages.settings.tlsTricks.packets");
    packets.icon = QStringLiteral("layers");
    packets.choices = kFragmentPackets;
    packets.presenter = presentFragmentPackets;
    // Rows that make sense only while fragmenting is on. The fragment switch itself must stay out
    // of this list, or turning it off would disable the one control that can turn it on again.
    QList<QWidget*> dependent;
    dependent << addRow(new ChoicePreferenceWidget<QString>(container, Options::fragmentPackets, std::move(packets)));
    dependent.back()->setObjectName(QStringLiteral("fragmentPackets"));

    using RangeTile = ValuePreferenceWidget<OptionalRange, QString>;
    // Adds a range row and records it as dependent in one step, so a range row made this way
    // cannot miss the enabling below.
    const auto range = [&](const PreferenceProvider<OptionalRange, QString>& pref, RangeTile::Options options, const char* name) {
        dependent << addRow(new RangeTile(container, pref, std::move(options)));
        dependent.back()->setObjectName(QString::fromLatin1(name));
    };
    range(Options::tlsFragmentSize, rangeTileOptions(QStringLiteral("pages.settings.tlsTricks.size"), QStringLiteral("straighten"), false),
          "fragmentSize");
    range(Options::tlsFragmentSleep, rangeTileOptions(QStringLiteral("pages.settings.tlsTricks.sleep"), QStringLiteral("snooze"), false),
          "fragmentSleep");
    dependent << addRow(new BoundSwitchTile(container, Options::enableTlsMixedSniCase,
                                            switchRow("pages.settings.tlsTricks.mixedSniCase.enable", "text_fields")));
    dependent.back()->setObjectName(QStringLiteral("mixedSniCase"));
    dependent << addRow(new BoundSwitchTile(container, Options::enableTlsPadding, switchRow("pages.settings.tlsTricks.padding.enable", "expand")));
    dependent.back()->setObjectName(QStringLiteral("enablePadding"));
    // The padding size shows the bare range text.
    auto padding = rangeTileOptions(QStringLiteral("pages.settings.tlsTricks.padding.size"), QStringLiteral("straighten"), false);
    // Replaces the presenter that came with the shared range options, so it has to be set before
    // the options are moved into the tile.
    padding.presenter = [](const OptionalRange& value, const Translations&) { return value.format(); };
    range(Options::tlsPaddingSize, std::move(padding), "paddingSize");

    // The lambda takes its own copy of the list, so this has to come after the last row is added;
    // a row appended later would not follow the switch.
    state::observe(this, container, Options::enableTlsFragment, [dependent](const auto&, bool on) {
        for (QWidget* row : dependent) row->setEnabled(on);
    });
}

}  // namespace zarvo
