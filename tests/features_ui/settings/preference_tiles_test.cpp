// The preference rows on a window with the overlay layer: what a choice, a typed value and a switch
// write, that a refused value leaves the old one shown, the flag of a title, and the LAN sharing row
// against the stand-in core on loopback.

#include "core/directories/app_directories.h"
#include "core/exchange/recording_exchange.h"
#include "core/localization/translations_provider.h"
#include "core/model/environment.h"
#include "core/notification/recording_notices.h"
#include "features/common/widget/choice_preference_widget.h"
#include "features/common/widget/preference_tiles.h"
#include "features/common/widget/switch_preference_widget.h"
#include "features/common/widget/value_preference_widget.h"
#include "features/settings/widget/lan_sharing_preference_widget.h"
#include "singbox/options/config_options.h"
#include "support/core_control.h"
#include "support/overlay_kit.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "ui/overlay/setting_input_dialog.h"
#include "ui/overlay/setting_picker_dialog.h"
#include "ui/overlay/confirmation_dialog.h"
#include "ui/overlay/qr_code_dialog.h"
#include "ui/widget/elided_label.h"
#include "utils/validators.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using Options = singbox::ConfigOptions;

class PreferenceTilesTest : public ::testing::Test {
protected:
    // With `withCore`, the stand-in core serves on a loopback port of the test's own.
    explicit PreferenceTilesTest(bool withCore = false) : at({900, 700}, overrides(withCore)) {
        waitUntil([&] { return at.container->read(translationsProvider).hasValue(); });
    }

    std::vector<state::Override> overrides(bool withCore) {
        std::vector<state::Override> out{
            toastServiceProvider.overrideWithValue(std::static_pointer_cast<ToastService>(toasts)),
            clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard))};
        if (!withCore) return out;
        TavrikCoreService::Options core;
        core.coreInterface.port = port;
        core.coreInterface.libraryPath = QStringLiteral(ZARVO_BIN_DIR "/libtavrik-core.so");
        out.push_back(tavrikCoreServiceOptionsProvider.overrideWithValue(core));
        out.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(folders.path())));
        out.push_back(environmentProvider.overrideWithValue(Environment::dev));
        return out;
    }

    // Waits for the dialog a tap opened, as a D.
    template <class D>
    D* opened() {
        if (!waitUntil([&] { return qobject_cast<D*>(at.layer->top()) != nullptr; })) return nullptr;
        return qobject_cast<D*>(at.layer->top());
    }

    // Types `text` into the open input dialog and presses OK.
    void enter(const QString& text) {
        auto* dialog = opened<ui::SettingInputDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(text);
        dialog->okButton()->click();
        ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
        drainEvents();
    }

    std::shared_ptr<RecordingToastService> toasts = std::make_shared<RecordingToastService>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    quint16 port = freeLoopbackPort();
    TempHome folders;
    OverlayWindow at;
};

TEST_F(PreferenceTilesTest, TheFlagOfATitleIsTheCodeInItsFinalParentheses) {
    const struct {
        const char* title;
        const char* code;  // none: no flag
    } table[] = {
        {"Iran (ir)", "ir"}, {"Other", nullptr}, {"Switzerland (ch)", "ch"}, {"", nullptr},
        {"(de) Germany", nullptr}, {"India (in) (kIn)", "kIn"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.title);
        const QString title = QString::fromUtf8(row.title);
        std::unique_ptr<IPCountryFlag> flag(flagByTitle(title, 40));
        if (!row.code) {
            EXPECT_EQ(countryCodeOfTitle(title), std::nullopt);
            EXPECT_EQ(flag, nullptr);
            continue;
        }
        EXPECT_EQ(countryCodeOfTitle(title), QString::fromLatin1(row.code));
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->countryCode(), QString::fromLatin1(row.code));
    }
}

TEST_F(PreferenceTilesTest, AChoiceIsWrittenBeforeTheCallbackSeesItOrOnlyHandedOn) {
    const QList<DomainStrategy> all{DomainStrategy::auto_, DomainStrategy::preferIpv6, DomainStrategy::ipv4Only};
    for (const bool write : {true, false}) {
        SCOPED_TRACE(write);
        at.container->notifier(Options::remoteDnsDomainStrategy)->reset();
        std::vector<std::pair<DomainStrategy, DomainStrategy>> seen;  // (given, stored at that moment)
        ChoicePreferenceWidget<DomainStrategy, QString>::Options options;
        options.titleKey = QStringLiteral("pages.settings.dns.remoteDnsDomainStrategy");
        options.icon = QStringLiteral("sync_alt");
        options.choices = all;
        options.presenter = [](const DomainStrategy& s, const Translations&) { return enumText(s); };
        options.writeToPreference = write;
        options.onChanged = [&](const DomainStrategy& s) { seen.emplace_back(s, at.container->read(Options::remoteDnsDomainStrategy)); };
        auto* tile = new ChoicePreferenceWidget<DomainStrategy, QString>(*at.container, Options::remoteDnsDomainStrategy, options, &at.window);
        const DomainStrategy before = at.container->read(Options::remoteDnsDomainStrategy);
        tile->click();
        auto* picker = opened<ui::SettingPickerDialog>();
        ASSERT_NE(picker, nullptr);
        picker->choices()->choose(2);
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
        const DomainStrategy expected = write ? DomainStrategy::ipv4Only : before;
        EXPECT_EQ(seen.front(), std::make_pair(DomainStrategy::ipv4Only, expected));
        EXPECT_EQ(tile->subtitle(), enumText(expected));
        delete tile;
    }
}

TEST_F(PreferenceTilesTest, AChoiceTileShowsTheFlagOfItsValue) {
    ChoicePreferenceWidget<PsiphonRegion, QString>::Options options;
    options.titleKey = QStringLiteral("pages.settings.chain.psiphon.selectServerRegion");
    options.icon = QStringLiteral("place");
    options.choices = {PsiphonRegion::auto_, PsiphonRegion::switzerland};
    options.presenter = [](const PsiphonRegion& r, const Translations&) {
        return r == PsiphonRegion::switzerland ? QStringLiteral("Switzerland (ch)") : QStringLiteral("Auto");
    };
    options.showFlag = true;
    auto* tile = new ChoicePreferenceWidget<PsiphonRegion, QString>(*at.container, Options::unblockerPsiphonRegion, options, &at.window);
    ASSERT_NE(tile->flag(), nullptr);
    EXPECT_TRUE(tile->flag()->isHidden());
    at.container->notifier(Options::unblockerPsiphonRegion)->update(PsiphonRegion::switzerland);
    EXPECT_FALSE(tile->flag()->isHidden());
    EXPECT_EQ(tile->flag()->countryCode(), QStringLiteral("ch"));
}

TEST_F(PreferenceTilesTest, ATypedValueIsWrittenAndARefusedOneKeepsTheOldValueShown) {
    // The preference refuses a text that is no address: nothing is stored, the row shows the old value.
    ValuePreferenceWidget<QString>::Options text;
    text.titleKey = QStringLiteral("pages.settings.general.connectionTestUrl");
    text.icon = QStringLiteral("link");
    auto* url = new ValuePreferenceWidget<QString>(*at.container, Options::connectionTestUrl, text, &at.window);
    const QString before = at.container->read(Options::connectionTestUrl);
    url->click();
    enter(QStringLiteral("not an address"));
    EXPECT_EQ(at.container->read(Options::connectionTestUrl), before);
    EXPECT_EQ(url->subtitle(), before);
    url->click();
    enter(QStringLiteral("https://example.com/generate_204"));
    EXPECT_EQ(url->subtitle(), QStringLiteral("https://example.com/generate_204"));

    // A port: the port check refuses 70000 in the dialog; 443 is converted and stored.
    ValuePreferenceWidget<int>::Options port;
    port.titleKey = QStringLiteral("pages.settings.inbound.redirectPort");
    port.icon = QStringLiteral("hub");
    port.validator = [](const QString& t) { return isPort(t); };
    port.converter = [](const QString& t) -> std::optional<int> {
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    };
    port.digitsOnly = true;
    port.trailing = new SwitchPreferenceWidget(*at.container, Options::enableRedirectPort);
    auto* redirect = new ValuePreferenceWidget<int>(*at.container, Options::redirectPort, port, &at.window);
    const int old = at.container->read(Options::redirectPort);
    redirect->click();
    enter(QStringLiteral("70000"));
    EXPECT_EQ(at.container->read(Options::redirectPort), old);
    redirect->click();
    enter(QStringLiteral("443"));
    EXPECT_EQ(at.container->read(Options::redirectPort), 443);
    EXPECT_EQ(redirect->subtitle(), QStringLiteral("443"));

    // The trailing switch takes its own tap: it writes its preference and opens no dialog.
    auto* toggle = redirect->findChild<SwitchPreferenceWidget*>();
    ASSERT_NE(toggle, nullptr);
    const bool enabled = at.container->read(Options::enableRedirectPort);
    toggle->click();
    drainEvents();
    EXPECT_EQ(at.container->read(Options::enableRedirectPort), !enabled);
    EXPECT_TRUE(at.layer->panels().empty());
    EXPECT_EQ(at.container->read(Options::redirectPort), 443);
}

TEST_F(PreferenceTilesTest, ALongValueStaysOnOneLineAndEndsInAnEllipsisInEitherDirection) {
    const QString address = QStringLiteral("https://very-long-host-name-without-any-break.example.com/generate_204?") +
                            QString(60, QLatin1Char('x'));
    at.container->notifier(Options::connectionTestUrl)->update(address);
    ValuePreferenceWidget<QString>::Options text;
    text.titleKey = QStringLiteral("pages.settings.general.connectionTestUrl");
    text.icon = QStringLiteral("link");
    auto* url = new ValuePreferenceWidget<QString>(*at.container, Options::connectionTestUrl, text, &at.window);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        url->setLayoutDirection(direction);
        url->setGeometry(0, 0, 320, url->heightForWidth(320));
        url->show();
        drainEvents();
        auto* value = url->findChild<ui::ElidedLabel*>(QStringLiteral("tileValue"));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), address);
        EXPECT_TRUE(value->shownText().endsWith(QChar(0x2026))) << "cut with an ellipsis at its end";
        EXPECT_TRUE(value->shownText().startsWith(QStringLiteral("https://"))) << "the start stays";
        EXPECT_LE(value->geometry().right(), url->width()) << "inside the row";
        EXPECT_EQ(url->heightForWidth(320), url->heightForWidth(2000)) << "one line, however narrow";
        EXPECT_EQ(url->subtitle(), address);
    }
}

// The LAN sharing row with the stand-in core on a loopback port of its own.
class LanSharingTest : public PreferenceTilesTest {
protected:
    LanSharingTest() : PreferenceTilesTest(true) {}

    bool setUpCore() {
        auto dirs = at.run(state::future(*at.container, appDirectoriesProvider));
        if (!waitUntil([&] { return dirs->done; })) return false;
        auto setUp = at.run(at.container->read(tavrikCoreServiceProvider)->init());
        return waitUntil([&] { return setUp->done; }, std::chrono::seconds(20)) && setUp->value.has_value();
    }
};

TEST_F(LanSharingTest, TheLinkCarriesTheCoresAddressThePortAndTheEscapedPassword) {
    ASSERT_TRUE(setUpCore());
    coreControl(port, {{"cmd", "lanIp"}, {"ip", "fe80::7"}});
    at.container->notifier(Options::mixedPort)->update(12334);
    at.container->notifier(Options::allowConnectionFromLan)->update(true);
    auto* row = new LanSharingPreferenceWidget(*at.container, &at.window);
    ASSERT_TRUE(row->copyLinkButton()->isVisibleTo(row));

    row->copyLinkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return clipboard->content.has_value(); }));
    EXPECT_EQ(*clipboard->content, QStringLiteral("socks://[fe80::7]:12334"));
    EXPECT_EQ(toasts->successes, QStringList{QStringLiteral("Added to clipboard successfully")});

    // A changed password shows in the next link: no link is kept.
    at.container->notifier(Options::lanSharingPassword)->update(QStringLiteral("a@b:c/d#e%"));
    coreControl(port, {{"cmd", "lanIp"}, {"ip", "192.168.7.7"}});
    row->qrButton()->click();
    auto* qr = opened<ui::QrCodeDialog>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->messageLabel()->toolTip(), QStringLiteral("socks://tavrik:a%40b%3Ac%2Fd%23e%25@192.168.7.7:12334"));
}

TEST_F(LanSharingTest, AFailedAddressRequestShowsOnlyTheErrorToast) {
    // The core was never set up: the address request fails.
    clipboard->content = QStringLiteral("before");
    at.container->notifier(Options::allowConnectionFromLan)->update(true);
    auto* row = new LanSharingPreferenceWidget(*at.container, &at.window);
    row->copyLinkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !toasts->errors.isEmpty(); }));
    row->qrButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toasts->errors.size() == 2; }));
    drainEvents();
    EXPECT_EQ(toasts->errors.front(), QStringLiteral("Failed to get local IP address"));
    EXPECT_EQ(clipboard->content, QStringLiteral("before"));
    EXPECT_TRUE(toasts->successes.isEmpty());
    EXPECT_TRUE(at.layer->panels().empty());
}

TEST_F(LanSharingTest, SwitchingOnWithoutAPasswordAsksFirst) {
    auto* row = new LanSharingPreferenceWidget(*at.container, &at.window);
    EXPECT_EQ(row->passwordLine()->text(), QStringLiteral("Password not set"));
    EXPECT_FALSE(row->copyLinkButton()->isVisibleTo(row));

    row->toggle()->click();
    auto* warning = opened<ui::ConfirmationDialog>();
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(at.container->read(Options::allowConnectionFromLan));
    EXPECT_FALSE(row->toggle()->isChecked());
    warning->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.layer->panels().empty(); }));
    drainEvents();
    EXPECT_FALSE(at.container->read(Options::allowConnectionFromLan));

    row->toggle()->click();
    warning = opened<ui::ConfirmationDialog>();
    ASSERT_NE(warning, nullptr);
    warning->findChild<QPushButton*>(QStringLiteral("positive"))->click();
    ASSERT_TRUE(waitUntil([&] { return at.container->read(Options::allowConnectionFromLan); }));
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_TRUE(row->copyLinkButton()->isVisibleTo(row));

    // With a password no question is asked; an empty one from the password dialog clears it.
    row->toggle()->click();
    at.container->notifier(Options::lanSharingPassword)->update(QStringLiteral("pw"));
    EXPECT_EQ(row->passwordLine()->text(), QString(2, QChar(0x2022)));
    row->toggle()->click();
    drainEvents();
    EXPECT_TRUE(at.layer->panels().empty());
    EXPECT_TRUE(at.container->read(Options::allowConnectionFromLan));
    row->click();
    enter(QString());
    EXPECT_EQ(at.container->read(Options::lanSharingPassword), QString());
    EXPECT_EQ(row->passwordLine()->text(), QStringLiteral("Password not set"));
}

}  // namespace
}  // namespace zarvo::test
