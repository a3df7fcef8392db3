// Bottom sheets and the profile sort dialog, on a window with the overlay layer; and an incoming
// link reaching the add-profile sheet through the app view's router.

#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_links.h"
#include "features/app/widget/app_view.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/profile/widget/profile_sheets.h"
#include "features/profile/widget/sort_profiles_dialog.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/widget/auto_apps_selection_modal.h"
#include "features/settings/widget/routing_sheets.h"
#include "support/overlay_kit.h"
#include "ui/notice_widgets.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/confirmation_dialog.h"
#include "ui/overlay/ok_dialog.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

class BottomSheetsTest : public ::testing::Test {
protected:
    // The geometry expected in the first test derives from this size: 1100 gives the horizontal
    // centre 550, and 760 gives the bottom edge 759.
    BottomSheetsTest() : at({1100, 760}, noticeWidgetOverrides()) {}

    template <class T>
    T* top() {
        // Null both when the layer is empty and when the top panel is of another type, so a test
        // that needs to tell these apart must also look at the layer itself.
        return qobject_cast<T*>(at.layer->top());
    }
    // Answers the open confirmation and yields its message.
    QString answer(bool agree) {
        // Without a confirmation on top the result is an empty string, so a missing question shows
        // up as a failed comparison in the calling test instead of a null dereference.
        auto* asked = top<ui::ConfirmationDialog>();
        if (!asked) return {};
        // Copied before the click, since answering takes the dialog off the layer and its label
        // may go with it.
        const QString message = asked->findChild<QLabel*>(QStringLiteral("confirmationMessage"))->text();
        asked->findChild<QPushButton*>(agree ? QStringLiteral("positive") : QStringLiteral("cancel"))->click();
        // Compares the pointer only; the dialog is not dereferenced once it has been answered.
        test::waitUntil([&] { return at.layer->top() != asked; });
        return message;
    }

    // Must stay declared before the notifier: members are initialised in declaration order, and
    // the notifier is read from this window's container. Destruction runs the other way, so the
    // notifier reference is released first.
    test::OverlayWindow at;
    std::shared_ptr<BottomSheetsNotifier> sheets = at.container->read(bottomSheetsNotifierProvider);
};

TEST_F(BottomSheetsTest, ASheetIsAtMost456WideAtTheBottomAndScrollControlledAsItsTableSays) {
    auto add = at.run(sheets->showAddProfile(QStringLiteral("https://example.com/sub")));
    auto* modal = top<AddProfileModal>();
    ASSERT_NE(modal, nullptr) << "from a page: no question asked";
    EXPECT_EQ(modal->width(), 456);
    // QRect::bottom() is top + height - 1, so a sheet resting on the lower edge of a 760 high
    // window reports 759.
    EXPECT_EQ(modal->geometry().bottom(), 759);
    // The tolerance absorbs integer rounding: a 456 wide sheet starts at (1100 - 456) / 2 = 322
    // and ends at 777, whose integer midpoint is 549.
    EXPECT_NEAR(modal->geometry().center().x(), 550, 1) << "centred";
    EXPECT_TRUE(modal->scrollControlled());
    EXPECT_EQ(modal->url(), QStringLiteral("https://example.com/sub"));
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return add->done; }));

    // The automatic selection is on and fresh: the sheet fetches nothing.
    at.container->notifier(Preferences::autoAppsSelectionRegion)->update(Region::ru);
    at.container->notifier(Preferences::autoAppsSelectionLastUpdate)->update(QDateTime::currentDateTime());
    auto autoApps = at.run(sheets->showAutoAppsSelection(AppProxyMode::include));
    auto* selection = top<AutoAppsSelectionModal>();
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(selection->scrollControlled());
    EXPECT_EQ(selection->mode(), AppProxyMode::include);
    // Integer arithmetic: 6840 / 16 is cut to 427. This limit goes with the sheet not being scroll
    // controlled.
    EXPECT_EQ(selection->maximumHeightIn(760), 760 * 9 / 16);
    // The sheets in this test are closed by different routes: dismissTop, the Escape key and a
    // click beside the sheet. Each has to complete the pending call.
    QTest::keyClick(selection, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return autoApps->done; }));

    // A narrow window: the whole width.
    at.window.resize(400, 700);
    // 400 is below the 456 limit, so the window's width decides.
    auto profiles = at.run(sheets->showProfilesOverview());
    auto* list = top<ProfilesModal>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), 400);
    // It asks for 0.6 of the height and may be dragged up to 0.85 of it (the drag itself is the
    // shared sheet drag). Read at once: with no profile to list, the sheet leaves by itself.
    const int available = at.layer->height();
    // The size hint is what the sheet asks for, before dragging; with a layer 700 high that is
    // 420.
    EXPECT_NEAR(list->sizeHint().height(), available * 0.6, 1);
    EXPECT_EQ(list->maximumHeightIn(available), int(available * 0.85));
    EXPECT_NE(list->findChild<QWidget*>(QStringLiteral("sheetHandle")), nullptr);
    // The sheet may already have left on its own, so the key is sent only if something is still
    // open. The call must finish in both cases.
    if (at.layer->top()) QTest::keyClick(at.layer->top(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return profiles->done; }));

    auto rules = at.run(sheets->showPredefinedRules());
    ASSERT_NE(top<PredefinedRulesModal>(), nullptr);
    // The point is in the top left corner, away from a sheet that sits at the bottom.
    QTest::mouseClick(at.layer, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return rules->done; }));
}

TEST_F(BottomSheetsTest, ALinkFromOutsideIsConfirmedNamingTheHostOfTheAddressItCarries) {
    const QString link = QStringLiteral("tavrik://import/https://sub.example.org/s?t=1#Mine");
    // The second argument marks the link as coming from outside, which brings up the question; the
    // first test passes an address without it and gets the sheet directly.
    auto declined = at.run(sheets->showAddProfile(link, true));
    EXPECT_EQ(answer(false), QStringLiteral("An external link from \"sub.example.org\" is requesting to add a new profile. Do you want to import it?"));
    ASSERT_TRUE(test::waitUntil([&] { return declined->done; }));
    EXPECT_TRUE(at.layer->panels().empty()) << "declined: no sheet";

    auto agreed = at.run(sheets->showAddProfile(link, true));
    // An empty answer would mean that no confirmation was open, so this proves the earlier refusal
    // was not remembered for the same link.
    ASSERT_FALSE(answer(true).isEmpty()) << "asked again";
    ASSERT_TRUE(test::waitUntil([&] { return top<AddProfileModal>() != nullptr; }));
    // The sheet receives the complete link, scheme and fragment included, not just the address
    // named in the question.
    EXPECT_EQ(top<AddProfileModal>()->url(), link);
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return agreed->done; }));

    // A deep-link flag without an address asks nothing.
    auto bare = at.run(sheets->showAddProfile(std::nullopt, true));
    ASSERT_NE(top<AddProfileModal>(), nullptr);
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return bare->done; }));
}

TEST_F(BottomSheetsTest, ALookAlikeHostIsNamedInItsAsciiFormAndMarked) {
    // The first letter of the host is the Cyrillic U+0430, which looks like a Latin "a"; the
    // escape keeps the difference visible here.
    auto declined = at.run(sheets->showAddProfile(QStringLiteral("tavrik://import/https://\u0430pple.com/sub"), true));
    EXPECT_EQ(answer(false), QStringLiteral("An external link from \"xn--pple-43d.com (mixes letters of different alphabets)\" is "
                                            "requesting to add a new profile. Do you want to import it?"));
    ASSERT_TRUE(test::waitUntil([&] { return declined->done; }));
}

// A link whose address the app could not download (none, or one percent-encoded whole, which the
// download does not decode) is refused before anything is asked.
TEST_F(BottomSheetsTest, ALinkWithoutAnAddressToDownloadIsRefusedWithoutAsking) {
    for (const QString& link : {QStringLiteral("tavrik://import/https%3A%2F%2Fsub.example.org%2Fs%3Ft%3D1#Mine"),
                                QStringLiteral("tavrik://import/not-an-address"), QStringLiteral("tavrik://import")}) {
        auto refused = at.run(sheets->showAddProfile(link, true));
        // Waits for any panel first, so that the null check below means "something else opened"
        // and not "nothing has opened yet".
        ASSERT_TRUE(test::waitUntil([&] { return at.layer->top() != nullptr; })) << link.toStdString();
        EXPECT_EQ(top<ui::ConfirmationDialog>(), nullptr) << link.toStdString() << ": nothing is asked";
        auto* told = top<ui::OkDialog>();
        ASSERT_NE(told, nullptr) << link.toStdString();
        EXPECT_EQ(told->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Failed to add profile"));
        EXPECT_EQ(told->findChild<QLabel*>(QStringLiteral("okMessage"))->text(), QStringLiteral("Invalid URL"));
        at.layer->dismissTop();
        ASSERT_TRUE(test::waitUntil([&] { return refused->done; }));
        // The layer has to be empty before the next link, or the wait at the top of the loop would
        // be met by the previous dialog.
        EXPECT_TRUE(at.layer->panels().empty()) << link.toStdString() << ": no sheet";
    }
}

TEST(DeepLinkHostTest, TheHostOfTheAddressTheLinkDownloads) {
    // Encoding counts by position: a percent-encoded address yields its host as the url query
    // value, but nothing as the path after import/. The address also needs a scheme that can be
    // downloaded, so the ftp row and the scheme-less url value give no host.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("tavrik://import/https://example.com/sub?token=1#My%20VPN"), QStringLiteral("example.com")},
        {QStringLiteral("tavrik://import?url=https%3A%2F%2Fsub.example.org%2Fx&name=W"), QStringLiteral("sub.example.org")},
        {QStringLiteral("sing-box://import-remote-profile?url=https%3A%2F%2Fa.b%2Fc"), QStringLiteral("a.b")},
        {QStringLiteral("https://x.example/z"), QStringLiteral("x.example")},
        // Internationalised hosts in their ASCII form, however the link wrote them.
        {QStringLiteral("tavrik://import/https://xn--pple-43d.com/sub"), QStringLiteral("xn--pple-43d.com")},
        {QStringLiteral("tavrik://import/https://\u0430pple.com/sub"), QStringLiteral("xn--pple-43d.com")},
        {QStringLiteral("https://b\u00FCcher.example/x"), QStringLiteral("xn--bcher-kva.example")},
        // Nothing to download: never the link's own host.
        {QStringLiteral("tavrik://import/https%3A%2F%2Fexample.com%2Fsub#Mine"), std::nullopt},
        {QStringLiteral("tavrik://import"), std::nullopt},
        {QStringLiteral("tavrik://import/ftp://example.com/sub"), std::nullopt},
        {QStringLiteral("clash://install-config?url=sub.example.org%2Fx"), std::nullopt},
    };
    for (const auto& [link, host] : cases) EXPECT_EQ(BottomSheetsNotifier::deepLinkHost(link), host) << link.toStdString();
}

TEST_F(BottomSheetsTest, TheSortDialogMarksTheCurrentKeyAndFlipsOrChanges) {
    // The arrow's angle is read straight after a click, so it must not be caught halfway through a
    // turn.
    ui::Animations::setEnabled(false);
    auto dialogs = at.container->read(ui::dialogNotifierProvider);
    auto out = at.run(dialogs->show<bool>(new SortProfilesDialog(*at.container, *dialogs->texts())));
    auto* dialog = top<SortProfilesDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->buttons().isEmpty()) << "no buttons";
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Sort by"));
    EXPECT_EQ(dialog->row(ProfilesSort::lastUpdate)->text(), QStringLiteral("Recently updated"));
    EXPECT_EQ(dialog->row(ProfilesSort::name)->text(), QStringLiteral("Alphabetically"));
    // Reads the provider anew on each call, so every check sees the stored state after the latest
    // click and not an earlier copy.
    auto state = [&] { return at.container->read(profilesSortNotifierProvider); };
    EXPECT_EQ(state(), (ProfilesSortState{ProfilesSort::lastUpdate, SortMode::descending}));
    EXPECT_TRUE(dialog->row(ProfilesSort::lastUpdate)->isChecked());
    // There is a single arrow, which moves to the row of the current key; its parent therefore
    // tells which row is marked.
    EXPECT_EQ(dialog->arrow()->parentWidget(), dialog->row(ProfilesSort::lastUpdate));
    // 180 degrees stands for descending and 0 for ascending; the accessible name has to follow the
    // angle.
    EXPECT_EQ(dialog->arrowAngle(), 180);
    EXPECT_EQ(dialog->arrow()->accessibleName(), QStringLiteral("descending"));

    dialog->row(ProfilesSort::name)->click();  // another key: the mode stays
    EXPECT_EQ(state(), (ProfilesSortState{ProfilesSort::name, SortMode::descending}));
    EXPECT_TRUE(dialog->row(ProfilesSort::name)->isChecked());
    EXPECT_FALSE(dialog->row(ProfilesSort::lastUpdate)->isChecked());
    EXPECT_EQ(dialog->arrow()->parentWidget(), dialog->row(ProfilesSort::name));

    dialog->row(ProfilesSort::name)->click();  // the current key again: the mode flips
    EXPECT_EQ(state(), (ProfilesSortState{ProfilesSort::name, SortMode::ascending}));
    EXPECT_EQ(dialog->arrowAngle(), 0);
    EXPECT_EQ(dialog->arrow()->accessibleName(), QStringLiteral("ascending"));
    // Clicking the arrow acts like clicking the current row again: ascending turns back to
    // descending and the key stays name.
    dialog->arrow()->click();
    EXPECT_EQ(state(), (ProfilesSortState{ProfilesSort::name, SortMode::descending}));
    EXPECT_EQ(at.layer->top(), dialog) << "it stays open";

    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
    // Dismissing gives no result value; the choices were already stored at each click.
    EXPECT_FALSE(out->value.has_value());
    // The switch is static and outlives this test, so it is turned back on for the tests that
    // follow.
    ui::Animations::setEnabled(true);
}

TEST(IncomingLinkTest, TheRouterAsksForTheLinkThenOpensTheAddProfileSheet) {
    // Declared first and so destroyed last, after the store, the container and the app that work
    // with its files.
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
    // Both preferences are written before the container and the app exist, so they are in place
    // from the first read.
    ASSERT_TRUE(store->set(QStringLiteral("intro_completed"), true).has_value());
    ASSERT_TRUE(store->set(LocalePreferences::kKey, QStringLiteral("en")).has_value());
    // The same object is handed to the app as its link source and kept here, which lets the test
    // deliver a link as if it came from the system.
    auto links = std::make_shared<AppLinks>();
    std::vector<state::Override> overrides{
        sharedPreferencesProvider.overrideWithValue(store),
        platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("folders")))),
        appLinksSourceProvider.overrideWithValue(links)};
    for (const auto& o : noticeWidgetOverrides()) overrides.push_back(o);
    for (const auto& o : overlayFeatureOverrides()) overrides.push_back(o);
    state::Container container(std::move(overrides));
    // Translations load asynchronously; the app is built only once they are available.
    ASSERT_TRUE(test::waitUntil([&] { return container.read(translationsProvider).hasValue(); }));
    App::Options options;
    options.onResumed = [](state::Container&) {};
    App app(container, options);
    app.resize(1000, 700);
    app.show();
    // The link is delivered only when the router shows a page.
    ASSERT_TRUE(test::waitUntil([&] { return app.router()->currentPage() != nullptr; }));

    links->deliver(QStringLiteral("tavrik://import/https://example.com/sub#Mine"));
    ui::OverlayLayer* layer = app.overlayLayer();
    ASSERT_TRUE(test::waitUntil([&] { return layer->top() != nullptr; }));
    auto* asked = qobject_cast<ui::ConfirmationDialog*>(layer->top());
    ASSERT_NE(asked, nullptr);
    // The quotation marks are part of the match, so a longer host that merely ends in example.com
    // would not pass.
    EXPECT_TRUE(asked->findChild<QLabel*>(QStringLiteral("confirmationMessage"))->text().contains(QStringLiteral("\"example.com\"")));
    asked->findChild<QPushButton*>(QStringLiteral("positive"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<AddProfileModal*>(layer->top()) != nullptr; }));
    layer->dismissTop();
    // The app started this call itself, so there is no done flag to wait on; pending events are
    // run here, before the app and the container are destroyed.
    test::drainEvents();
}

}  // namespace
}  // namespace zarvo
