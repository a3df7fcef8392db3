// The General, DNS, Inbound and TLS tricks pages over a real preferences store on a window with the
// overlay layer: their rows in order, and what the rows that do more than show and write a
// preference do (the inverted memory switch, the debug-mode notice, the interval slider, refused
// ports, the port switches, the DNS reset, the rows that follow the fragment switch).

#include "core/localization/locale_preferences.h"
#include "core/model/environment.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "features/auto_start/data/xdg_auto_start.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/common/widget/closing_pref_tile.h"
#include "features/common/widget/enable_analytics_pref_tile.h"
#include "features/common/widget/locale_pref_tile.h"
#include "features/common/widget/theme_mode_pref_tile.h"
#include "features/settings/overview/dns_options_page.h"
#include "features/settings/overview/general_page.h"
#include "features/settings/widget/url_test_interval_tile.h"
#include "features/settings/overview/inbound_options_page.h"
#include "features/settings/overview/tls_tricks_page.h"
#include "features/settings/widget/switch_tile.h"
#include "singbox/options/config_options.h"
#include "support/overlay_kit.h"
#include "ui/overlay/setting_input_dialog.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "ui/overlay/settings_slider_dialog.h"
#include "ui/overlay/ok_dialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using Options = singbox::ConfigOptions;
using std::chrono::minutes;
using std::chrono::seconds;

class OptionPagesTest : public ::testing::Test {
protected:
    OptionPagesTest() : at({900, 700}, overrides()) {
        waitUntil([&] { return at.container->read(translationsProvider).hasValue(); });
    }

    std::vector<state::Override> overrides() {
        const auto autoStart = std::make_shared<XdgAutoStart>(home.path(), QStringLiteral("zarvo.desktop"), QStringLiteral("Zarvo"),
                                                              QStringList{QStringLiteral("zarvo")});
        return {autoStartServiceProvider.overrideWithValue(std::static_pointer_cast<AutoStartService>(autoStart)),
                environmentProvider.overrideWithValue(Environment::prod)};
    }

    template <class Page>
    Page* open() {
        auto* page = new Page(*at.container, [] {}, &at.window);
        page->resize(at.window.size());
        page->show();
        drainEvents();
        return page;
    }

    static QStringList names(const SettingsListPage* page) {
        QStringList out;
        for (QWidget* row : page->rows()) out << row->objectName();
        return out;
    }

    template <class T>
    static T* row(const SettingsListPage* page, const char* name) {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    template <class D>
    D* opened() {
        if (!waitUntil([&] { return qobject_cast<D*>(at.layer->top()) != nullptr; })) return nullptr;
        return qobject_cast<D*>(at.layer->top());
    }

    void closed() {
        ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
        drainEvents();
    }

    void enter(const QString& text) {
        auto* dialog = opened<ui::SettingInputDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(text);
        dialog->okButton()->click();
        closed();
    }

    QPushButton* dialogButton(const char* textKey) {
        for (auto* b : at.layer->top()->findChildren<QPushButton*>())
            if (b->property("textKey").toString() == QLatin1String(textKey)) return b;
        return nullptr;
    }

    TempHome home;
    OverlayWindow at;
};

TEST_F(OptionPagesTest, TheGeneralRowsInOrderWithTheMemorySwitchInverted) {
    auto* page = open<GeneralPage>();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("General"));
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("LocalePrefTile"), QStringLiteral("ThemeModePrefTile"),
                                        QStringLiteral("EnableAnalyticsPrefTile"), QStringLiteral("autoIpCheck"),
                                        QStringLiteral("ClosingPrefTile"), QStringLiteral("autoStart"), QStringLiteral("silentStart"),
                                        QStringLiteral("memoryLimit"), QStringLiteral("debugMode"), QStringLiteral("logLevel"),
                                        QStringLiteral("connectionTestUrl"), QStringLiteral("urlTestInterval"),
                                        QStringLiteral("clashApiPort"), QStringLiteral("statusIcons"), QStringLiteral("useXrayCore")}));
    EXPECT_EQ(row<PrefTile>(page, "statusIcons")->title(), QStringLiteral("Значки вместо зарва"));
    EXPECT_EQ(row<PrefTile>(page, "logLevel")->subtitle(), QStringLiteral("WARN"));
    EXPECT_EQ(row<PrefTile>(page, "urlTestInterval")->subtitle(), QStringLiteral("10 minutes"));

    // "disable_memory_limit" defaults to true: the limit shows off; switching it on stores false.
    auto* memory = row<SwitchTile>(page, "memoryLimit");
    EXPECT_FALSE(memory->value());
    EXPECT_EQ(memory->subtitle(), QStringLiteral("Enable if you're experiencing out of memory errors or frequent app crashes"));
    memory->click();
    EXPECT_FALSE(at.container->read(Preferences::disableMemoryLimit));
    EXPECT_TRUE(memory->value());

    // Start at login follows the system's switch.
    auto* autoStart = row<SwitchTile>(page, "autoStart");
    ASSERT_TRUE(waitUntil([&] { return autoStart->isEnabled(); }));
    EXPECT_FALSE(autoStart->value());
    autoStart->click();
    ASSERT_TRUE(waitUntil([&] { return autoStart->value(); }));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("zarvo.desktop"))));
}

TEST_F(OptionPagesTest, DebugModeShowsTheRestartNoticeBeforeStoringTrueAndStoresFalseAtOnce) {
    auto* page = open<GeneralPage>();
    at.container->notifier(debugModeNotifierProvider)->update(false);
    auto* debug = row<SwitchTile>(page, "debugMode");
    debug->click();
    auto* notice = opened<ui::OkDialog>();
    ASSERT_NE(notice, nullptr);
    drainEvents();
    EXPECT_FALSE(at.container->read(debugModeNotifierProvider));
    EXPECT_FALSE(debug->value());
    notice->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.container->read(debugModeNotifierProvider); }));
    EXPECT_TRUE(debug->value());

    debug->click();
    drainEvents();
    EXPECT_TRUE(at.layer->panels().empty());
    EXPECT_FALSE(at.container->read(debugModeNotifierProvider));
}

TEST_F(OptionPagesTest, TheIntervalSliderOpensAtTheWholeMinutesAndStoresMinutes) {
    // The preference keeps the interval within 1 to 60 minutes; 90 seconds opens the slider at 1.
    at.container->read(Options::urlTestInterval);
    ASSERT_TRUE(at.container->notifier(Options::urlTestInterval)->update(seconds(90)));
    auto* page = open<GeneralPage>();
    auto* interval = row<UrlTestIntervalTile>(page, "urlTestInterval");
    EXPECT_EQ(interval->subtitle(), QStringLiteral("1 minute"));
    interval->click();
    auto* slider = opened<ui::SettingsSliderDialog>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 1.0);
    EXPECT_EQ(slider->findChild<QLabel*>(QStringLiteral("valueIndicator"))->text(), QStringLiteral("1 minute"));
    slider->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    closed();
    EXPECT_EQ(at.container->read(Options::urlTestInterval), minutes(1));

    // Moving it stores the whole minutes; the label follows.
    interval->click();
    slider = opened<ui::SettingsSliderDialog>();
    ASSERT_NE(slider, nullptr);
    slider->slider()->setValue(slider->slider()->maximum());
    const QString shown = slider->findChild<QLabel*>(QStringLiteral("valueIndicator"))->text();
    slider->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    closed();
    EXPECT_EQ(shown, QStringLiteral("1 hour"));
    EXPECT_EQ(at.container->read(Options::urlTestInterval), minutes(60));
    EXPECT_EQ(interval->subtitle(), shown);
}

TEST_F(OptionPagesTest, ApproximateDurationsUseTheLargestWholeUnit) {
    const auto texts = at.container->read(translationsProvider).requireValue();
    const struct {
        qint64 seconds;
        const char* text;
    } table[] = {{0, "0"}, {1, "1 second"}, {59, "59 seconds"}, {600, "10 minutes"}, {3599, "59 minutes"},
                 {5400, "1 hour"}, {86400 * 3, "3 days"}};
    for (const auto& row : table) EXPECT_EQ(approximateDuration(seconds(row.seconds), *texts), QString::fromUtf8(row.text)) << row.seconds;
}

TEST_F(OptionPagesTest, TheClashApiPortRefusesWhatIsNoPort) {
    auto* page = open<GeneralPage>();
    auto* port = row<PrefTile>(page, "clashApiPort");
    port->click();
    auto* dialog = opened<ui::SettingInputDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->field()->clear();
    QTest::keyClicks(dialog->field(), QStringLiteral("8a0"));
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("80"));  // digits only
    dialog->field()->setText(QStringLiteral("70000"));
    dialog->okButton()->click();
    closed();
    EXPECT_EQ(at.container->read(Options::clashApiPort), 16756);
    EXPECT_EQ(port->subtitle(), QStringLiteral("16756"));
    port->click();
    enter(QStringLiteral("9090"));
    EXPECT_EQ(at.container->read(Options::clashApiPort), 9090);
}

TEST_F(OptionPagesTest, TheDnsRowsInOrderAndAResetShowsTheDefaultAgain) {
    auto* page = open<DnsOptionsPage>();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("DNS"));
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("remoteDns"), QStringLiteral("remoteDnsDomainStrategy"),
                                        QStringLiteral("enableFakeDns"), QStringLiteral("directDns"),
                                        QStringLiteral("directDnsDomainStrategy")}));
    EXPECT_EQ(row<PrefTile>(page, "remoteDnsDomainStrategy")->subtitle(), QStringLiteral("Auto"));
    auto* remote = row<PrefTile>(page, "remoteDns");
    const QString fallback = remote->subtitle();
    remote->click();
    auto* dialog = opened<ui::SettingInputDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->suggestions(), nullptr);
    dialog->field()->setText(QStringLiteral("udp://9.9.9.9"));
    dialog->okButton()->click();
    closed();
    EXPECT_EQ(remote->subtitle(), QStringLiteral("udp://9.9.9.9"));

    remote->click();
    ASSERT_NE(opened<ui::SettingInputDialog>(), nullptr);
    dialogButton("common.reset")->click();
    closed();
    EXPECT_EQ(remote->subtitle(), fallback);
    EXPECT_FALSE(at.store->contains(QStringLiteral("remote-dns-address")));
}

TEST_F(OptionPagesTest, TheInboundRowsInOrderAndAPortSwitchTakesItsOwnTap) {
    auto* page = open<InboundOptionsPage>();
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("serviceMode"), QStringLiteral("strictRoute"),
                                        QStringLiteral("tunImplementation"), QStringLiteral("mixedPort"),
                                        QStringLiteral("redirectPort"), QStringLiteral("directPort"),
                                        QStringLiteral("LanSharingPreferenceWidget")}));
    EXPECT_EQ(row<PrefTile>(page, "serviceMode")->subtitle(), QStringLiteral("Set system proxy"));
    auto* redirect = row<PrefTile>(page, "redirectPort");
    auto* toggle = row<QCheckBox>(page, "redirectPortSwitch");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    toggle->click();
    drainEvents();
    EXPECT_FALSE(at.container->read(Options::enableRedirectPort));
    EXPECT_TRUE(at.layer->panels().empty());
    EXPECT_EQ(at.container->read(Options::redirectPort), 12336);
    EXPECT_TRUE(redirect->isEnabled());
    EXPECT_EQ(redirect->subtitle(), QStringLiteral("12336"));
}

TEST_F(OptionPagesTest, TheTunImplementationReadsInLowerCaseInEveryLanguage) {
    auto* page = open<InboundOptionsPage>();
    auto* tun = row<PrefTile>(page, "tunImplementation");
    for (const AppLocale locale : {AppLocale::en, AppLocale::fa, AppLocale::ru, AppLocale::zhCn}) {
        at.container->notifier(localePreferencesProvider)->changeLocale(locale);
        ASSERT_TRUE(waitUntil([&] {
            const auto t = at.container->read(translationsProvider);
            return t.hasValue() && t.requireValue()->locale() == locale;
        }));
        drainEvents();
        EXPECT_EQ(tun->subtitle(), QStringLiteral("gvisor"));
    }
}

TEST_F(OptionPagesTest, TheTlsRowsFollowTheFragmentSwitch) {
    auto* page = open<TlsTricksPage>();
    EXPECT_EQ(names(page), (QStringList{QStringLiteral("enableFragment"), QStringLiteral("fragmentPackets"),
                                        QStringLiteral("fragmentSize"), QStringLiteral("fragmentSleep"),
                                        QStringLiteral("mixedSniCase"), QStringLiteral("enablePadding"),
                                        QStringLiteral("paddingSize")}));
    at.container->notifier(Options::enableTlsMixedSniCase)->update(true);
    const auto dependent = page->rows().mid(1);
    for (QWidget* r : dependent) EXPECT_FALSE(r->isEnabled()) << r->objectName().toStdString();
    // A disabled switch still shows its value and takes no tap.
    auto* sni = row<SwitchTile>(page, "mixedSniCase");
    EXPECT_TRUE(sni->value());
    sni->click();
    EXPECT_TRUE(at.container->read(Options::enableTlsMixedSniCase));

    row<SwitchTile>(page, "enableFragment")->click();
    EXPECT_TRUE(at.container->read(Options::enableTlsFragment));
    for (QWidget* r : dependent) EXPECT_TRUE(r->isEnabled()) << r->objectName().toStdString();
    EXPECT_TRUE(sni->value());

    // The padding size is editable with padding off.
    EXPECT_FALSE(at.container->read(Options::enableTlsPadding));
    row<PrefTile>(page, "paddingSize")->click();
    enter(QStringLiteral("100-200"));
    EXPECT_EQ(row<PrefTile>(page, "paddingSize")->subtitle(), QStringLiteral("100-200"));
}

TEST_F(OptionPagesTest, TheFragmentRowsShowPacketsAndRangesAsStored) {
    at.container->notifier(Options::enableTlsFragment)->update(true);
    auto* page = open<TlsTricksPage>();
    auto* packets = row<PrefTile>(page, "fragmentPackets");
    EXPECT_EQ(packets->subtitle(), QStringLiteral("TLS Hello"));
    at.container->notifier(Options::fragmentPackets)->update(QStringLiteral("2-7"));
    EXPECT_EQ(packets->subtitle(), QStringLiteral("2-7"));
    packets->click();
    auto* picker = opened<ui::SettingPickerDialog>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->choices()->count(), 6);
    picker->choices()->choose(2);
    closed();
    EXPECT_EQ(at.container->read(Options::fragmentPackets), QStringLiteral("1-2"));

    auto* size = row<PrefTile>(page, "fragmentSize");
    EXPECT_EQ(size->subtitle(), QStringLiteral("10-30"));
    size->click();
    enter(QString());
    EXPECT_EQ(size->subtitle(), QStringLiteral("10-30"));
    size->click();
    enter(QStringLiteral("7"));
    EXPECT_EQ(at.container->read(Options::tlsFragmentSize), (OptionalRange{7, std::nullopt}));
    EXPECT_EQ(size->subtitle(), QStringLiteral("7"));
}

}  // namespace
}  // namespace zarvo::test
