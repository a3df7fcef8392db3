// The updater's views offscreen: the home page's offer with the download's progress and its hint,
// and the settings tile in each state of the last check.

#include "core/app_info/app_addresses.h"
#include "core/app_info/app_info.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/tolvane/widget/update_banner.h"
#include "features/tolvane/widget/update_hint.h"
#include "features/tolvane/widget/update_settings_tile.h"
#include "support/overlay_kit.h"
#include "support/test_env.h"
#include "ui/theme/palette_scheme.h"
#include "ui/theme/theme.h"
#include "ui/widget/progress_ring.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using Release = state::AsyncValue<std::optional<ZarvoUpdateInfo>>;

// Feeds ready-made update states to the banner, the hint and the settings tile, and checks what
// they show. The fixture's set() writes a state through the notifier, and the views follow the
// same provider, so the tests can assert right after the call. Clicks go further: they open a page
// through the recording URI platform, dismiss a version, or start a check that fails on a port
// with no listener. Releases made here name 1.0.0 as the installed version, so 0.9.0 is older,
// 1.0.0 is equal and 2.0.0 is newer.
ZarvoUpdateInfo release(const char* latest) {
    return ZarvoUpdateInfo{QString::fromLatin1(latest), QStringLiteral("1.0.0"),
                           QStringLiteral("https://github.com/o/n/releases/tag/v") + QString::fromLatin1(latest)};
}

class UpdateViewsTest : public ::testing::Test {
protected:
    // Builds the container over a preferences file in a temporary home, with fixed app info and
    // addresses. The version 1.0.0 has to match the one release() writes, or the texts about the
    // installed version would disagree.
    UpdateViewsTest() {
        store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        AppInfoEntity info;
        info.version = QStringLiteral("1.0.0");
        AppAddresses addresses = AppAddresses::build();
        // Nothing listens there: a check fails at once.
        addresses.releaseApi = QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort());
        addresses.repository = QUrl(QStringLiteral("https://github.com/o/n"));
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{sharedPreferencesProvider.overrideWithValue(store), appInfoProvider.overrideWithValue(info),
                                         appAddressesProvider.overrideWithValue(addresses)},
            &scheduler);
        // The platform is shared by the whole process, so the recorder catches opened links here
        // until the destructor takes it away.
        UriUtils::setPlatform(uris);
    }
    ~UpdateViewsTest() override {
        // The container goes first, while the recorder, the store and the scheduler that its
        // providers may use are still there.
        container.reset();
        UriUtils::setPlatform(nullptr);
    }

    std::shared_ptr<ZarvoUpdateNotifier> notifier() { return container->notifier(zarvoUpdateProvider); }
    // Changes the release, progress and error and keeps the rest of the current state, such as
    // dismissedVersion. Progress and error that are left out are cleared, not kept: after a call
    // with 0.99, a call with just a release ends the download.
    void set(Release value, std::optional<double> progress = std::nullopt, std::optional<QString> error = std::nullopt) {
        ZarvoUpdateState next = container->read(zarvoUpdateProvider);
        next.release = std::move(value);
        next.progress = progress;
        next.error = std::move(error);
        notifier()->setState(std::move(next));
    }
    // Looks the child up by type and object name. The child must exist, as its text is read
    // without a null check.
    template <class W>
    QString textOf(const QWidget& parent, const char* name) {
        return parent.findChild<W*>(QString::fromLatin1(name))->text();
    }

    TempHome home;
    std::shared_ptr<PreferencesStore> store;
    // Declared before the container, which keeps a pointer to it: members are destroyed in reverse
    // order, so the scheduler outlives the container.
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    std::shared_ptr<RecordingUriPlatform> uris = std::make_shared<RecordingUriPlatform>();
};

TEST_F(UpdateViewsTest, TheBannerOffersANewerVersionUntilDismissed) {
    UpdateBanner banner(*container);
    banner.resize(420, 120);
    EXPECT_TRUE(banner.isHidden());
    set(Release::data(release("0.9.0")));
    EXPECT_TRUE(banner.isHidden());
    set(Release::data(release("nightly")));
    // A tag that is not a version number does not count as newer than 1.0.0, so there is no offer.
    EXPECT_TRUE(banner.isHidden());

    set(Release::data(release("2.0.0")));
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(textOf<QLabel>(banner, "updateTitle"), QStringLiteral("Доступна версия 2.0.0"));
    EXPECT_TRUE(textOf<QLabel>(banner, "updateTitle").size() > 0 && banner.findChild<QLabel*>(QStringLiteral("updateTitle"))->font().bold());
    EXPECT_EQ(textOf<QLabel>(banner, "updateBody"),
              QStringLiteral("У вас 1.0.0. Обновится прямо здесь: скачаю и перезапущу приложение."));
    // Both pointers are used to the end of the test, as the banner shows and hides the same
    // widgets instead of building new ones.
    auto* button = banner.findChild<QPushButton*>(QStringLiteral("updateButton"));
    auto* progress = banner.findChild<QWidget*>(QStringLiteral("updateProgress"));
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(banner.findChild<QToolButton*>(QStringLiteral("updateLater"))->toolTip(), QStringLiteral("Позже"));

    // The download's progress stands in for the button until it is complete.
    const std::pair<double, const char*> steps[] = {{0.0, "0%"}, {0.42, "42%"}, {0.99, "99%"}};
    // A progress of 0.0 already hides the button, since it is a set value and not an empty
    // optional. The fraction is shown as a percentage: 0.42 gives 42%.
    for (const auto& [value, text] : steps) {
        set(Release::data(release("2.0.0")), value);
        EXPECT_TRUE(button->isHidden());
        EXPECT_FALSE(progress->isHidden());
        EXPECT_EQ(textOf<QLabel>(banner, "updatePercent"), QString::fromUtf8(text));
    }
    // The bar counts in whole percent and still stands at the last step, 0.99.
    EXPECT_EQ(banner.findChild<QProgressBar*>(QStringLiteral("updateBar"))->value(), 99);
    set(Release::data(release("2.0.0")), 1.0);
    // A full 1.0 looks the same as no progress at all, although the optional is still set.
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(progress->isHidden());

    // "Later" hides this version; a newer one shows again. A running check keeps the offer.
    QTest::mouseClick(banner.findChild<QToolButton*>(QStringLiteral("updateLater")), Qt::LeftButton);
    EXPECT_TRUE(banner.isHidden());
    // The dismissal is kept as a version, not as a flag. set() carries it over to the next state,
    // where 2.1.0 no longer matches 2.0.0 and the offer returns.
    EXPECT_EQ(container->read(zarvoUpdateProvider).dismissedVersion, QStringLiteral("2.0.0"));
    set(Release::loading().withPrevious(Release::data(release("2.1.0"))));
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(textOf<QLabel>(banner, "updateTitle"), QStringLiteral("Доступна версия 2.1.0"));
}

TEST_F(UpdateViewsTest, TheUpdateButtonOpensTheReleasePage) {
    UpdateBanner banner(*container);
    set(Release::data(release("2.0.0")));
    QTest::mouseClick(banner.findChild<QPushButton*>(QStringLiteral("updateButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !uris->launched.isEmpty(); }));
    // Comparing the whole list also shows that the click had opened one page and no other by then.
    EXPECT_EQ(uris->launched, QList<QUrl>{QUrl(QStringLiteral("https://github.com/o/n/releases/tag/v2.0.0"))});
}

TEST_F(UpdateViewsTest, TheHintShowsTheLastProblem) {
    UpdateHint hint(*container);
    EXPECT_TRUE(hint.isHidden());
    const QString text = QStringLiteral("Не удалось обновить автоматически (в образе нет .app). Скачайте dmg со страницы релиза.");
    set(Release::data(std::nullopt), std::nullopt, text);
    // The release is empty here, so the hint depends on the error text and not on an offer.
    EXPECT_FALSE(hint.isHidden());
    EXPECT_EQ(textOf<QLabel>(hint, "updateHintText"), text);
    // In the error colour of the app's sheet, following a theme change.
    auto* label = hint.findChild<QLabel*>(QStringLiteral("updateHintText"));
    for (bool dark : {false, true}) {
        const auto scheme = ui::ColorScheme::fromSeed(QColor::fromRgba(kThemeSeedColor), dark);
        hint.setStyleSheet(ui::styleSheet(scheme, QString()));
        // Style sheets are applied when a widget is polished; without this call the palette could
        // still hold the colours from before the new sheet.
        label->ensurePolished();
        // The dark pass follows on the same label, so a colour kept from the light pass would fail
        // here.
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), scheme.error.rgb()) << dark;
    }
    set(Release::data(std::nullopt));
    EXPECT_TRUE(hint.isHidden());
}

TEST_F(UpdateViewsTest, TheTileFollowsTheLastCheck) {
    UpdateSettingsTile tile(*container);
    tile.resize(420, 72);
    // The version reaches the tile after it is built, and the first case compares the subtitle
    // with no wait of its own.
    ASSERT_TRUE(waitUntil([&] { return tile.subtitle().contains(QStringLiteral("1.0.0")); }));
    const state::AsyncError failure = state::AsyncError::fromException(std::make_exception_ptr(std::runtime_error("GitHub 503")));
    struct Case {
        const char* name;
        Release value;
        QString subtitle;
        bool busy;
    };
    // A value outranks an error: a failed check that still carries 2.0.0 reads like a plain newer
    // release, and the failure text appears just when there is no value. The message "GitHub 503"
    // does not reach the subtitle. Equal versions, 1.0.0 and 1.0.0, read as the latest.
    const Case cases[] = {
        {"none", Release::data(std::nullopt), QStringLiteral("версия 1.0.0 · проверка при запуске и каждые 12 часов"), false},
        {"loading", Release::loading(), QStringLiteral("проверяю…"), true},
        {"failed", Release::error(failure), QStringLiteral("не удалось проверить — нет связи с GitHub"), false},
        {"newer", Release::data(release("2.0.0")), QStringLiteral("доступна 2.0.0, у вас 1.0.0 — нажмите, чтобы обновить"), false},
        {"failed with a value", Release::error(failure, release("2.0.0")),
         QStringLiteral("доступна 2.0.0, у вас 1.0.0 — нажмите, чтобы обновить"), false},
        {"latest", Release::data(release("1.0.0")), QStringLiteral("версия 1.0.0 — последняя · проверка каждые 12 часов"), false},
    };
    // The order matters at the end: the last case leaves 1.0.0 in the state, and the tap after the
    // loop starts from there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.value);
        EXPECT_EQ(tile.title(), QStringLiteral("Обновления"));
        EXPECT_EQ(tile.subtitle(), c.subtitle);
        // The spinner and the check button take turns, so exactly one of them is hidden in each
        // case.
        EXPECT_EQ(tile.findChild<ui::ProgressRing*>(QStringLiteral("updateSpinner"))->isHidden(), !c.busy);
        EXPECT_EQ(tile.findChild<QPushButton*>(QStringLiteral("updateCheck"))->isHidden(), c.busy);
    }

    // Not newer: a tap checks again (and fails here, with nothing listening).
    QTest::mouseClick(&tile, Qt::LeftButton);
    // Read straight after the click, so the tile has to turn busy within the click itself.
    EXPECT_EQ(tile.subtitle(), QStringLiteral("проверяю…"));
    ASSERT_TRUE(waitUntil([&] { return !container->read(zarvoUpdateProvider).release.isLoading(); }));
    // The failed check keeps the earlier value, so the tile goes back to the text for 1.0.0
    // instead of reporting a lost connection.
    EXPECT_EQ(tile.subtitle(), QStringLiteral("версия 1.0.0 — последняя · проверка каждые 12 часов"));
    // Newer: a tap opens the release.
    set(Release::data(release("2.0.0")));
    QTest::mouseClick(&tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !uris->launched.isEmpty(); }));
    // The first page opened is the one for 2.0.0, so the earlier tap, with nothing newer, had
    // opened none.
    EXPECT_EQ(uris->launched.first(), QUrl(QStringLiteral("https://github.com/o/n/releases/tag/v2.0.0")));
}

}  // namespace
}  // namespace zarvo::test
