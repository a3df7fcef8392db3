// The free list's grid: what it says in place of the list, the columns by window width, the
// badges and texts of an entry by language, and tapping an entry through its consent.

#include "features/profile/widget/free_btns.h"

#include "core/dialog/recording_dialog_service.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/config_options.h"
#include "features/profile/notifier/free_profiles_notifier.h"
#include "features/profile/free_profile_samples.h"
#include "features/profile/profile_test_env.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using test::freeEntry;

// Fixture for the grid on its own, in a plain window. The window owns the grid, so grid is valid
// only until window is reset or show() is called again.
class FreeBtnsTest : public test::ProfileStackTest {
protected:
    // The list is fetched from the loopback server, and the consent question goes to a recording
    // service that the test can answer in advance.
    std::vector<state::Override> extraOverrides() override {
        return {freeProfilesAddressProvider.overrideWithValue(server.url(QStringLiteral("/free.json"))),
                dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs))};
    }
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
    }
    void TearDown() override {
        window.reset();
        ProfileStackTest::TearDown();
    }
    // Sets what the address answers from now on. The tests call it before show(), since the grid
    // is to load that answer.
    void publish(const nlohmann::json& document, int status = 200) {
        server.serve("/free.json", test::SubscriptionServer::Route{status, {}, document.dump(), false});
    }
    // A window `width` wide holding a fresh grid, once it has settled.
    FreeBtns* show(int width) {
        window = std::make_unique<QWidget>();
        window->resize(width, 400);
        grid = new FreeBtns(*container, window.get());
        grid->resize(width, 400);
        window->show();
        // Settled means that the grid has either a message or at least one button.
        test::waitUntil([&] { return !grid->message().isEmpty() || !grid->buttons().empty(); });
        return grid;
    }
    // Texts of the labels with this object name anywhere below w; an empty result means there are
    // none.
    QStringList labels(QWidget* w, const char* name) {
        QStringList out;
        for (auto* label : w->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
        return out;
    }

    std::shared_ptr<RecordingDialogService> dialogs = std::make_shared<RecordingDialogService>();
    std::unique_ptr<QWidget> window;
    FreeBtns* grid = nullptr;
};

TEST_F(FreeBtnsTest, TheTextInPlaceOfTheList) {
    struct Case {
        const char* what;
        int status;
        nlohmann::json document;
        Region region;
        const char* shown;
    };
    // An entry whose title lacks the Persian text. In the last case it stands beside a good entry,
    // and the whole list must be refused, not just the bad entry.
    auto noPersian = freeEntry("Bad", {});
    noPersian["title"].erase("fa");
    // An answer without content and an empty list read the same, with no region named even for cn.
    // The region appears in the text only when there are entries but none for it.
    const Case cases[] = {
        {"not found", 404, nlohmann::json::object(), Region::other, "Failed to load"},
        {"no content", 204, nlohmann::json::object(), Region::other, "No free subscription was found"},
        {"empty list", 200, {{"profiles", nlohmann::json::array()}}, Region::cn, "No free subscription was found"},
        {"other regions only", 200, {{"profiles", {freeEntry("Iran", {"ir"})}}}, Region::cn,
         "No free subscription was found for \"cn\" region."},
        {"a title without Persian", 200, {{"profiles", {freeEntry("One", {}), noPersian}}}, Region::other, "Failed to load"},
    };
    // All the cases share one container and one address, so between them the window is destroyed
    // and the scheduler's due work is run before the next answer is set up.
    for (const auto& c : cases) {
        publish(c.document, c.status);
        container->notifier(ConfigOptions::region)->update(c.region);
        EXPECT_EQ(show(600)->message(), QString::fromUtf8(c.shown)) << c.what;
        window.reset();
        scheduler.runDue();
    }
}

TEST_F(FreeBtnsTest, EveryEntryShowsInTwoColumnsOnWideWindowsWithItsBadges) {
    publish({{"profiles", {freeEntry("Iran", {"ir"}), freeEntry("Russia", {"ru"}, std::vector<std::string>{"fragment", "warp_over_proxies"})}}});
    // One entry matches the region ir, and that is enough for the whole list to show, the Russian
    // entry included.
    container->notifier(ConfigOptions::region)->update(Region::ir);
    FreeBtns* wide = show(600);
    ASSERT_EQ(wide->buttons().size(), 2u) << "the whole list, not only the region's entries";
    EXPECT_EQ(wide->columns(), 2);
    EXPECT_EQ(wide->buttons()[0]->height(), FreeBtn::kHeight);
    // Equal y means the same row, so the two columns are really laid out and not just reported.
    EXPECT_EQ(wide->buttons()[0]->y(), wide->buttons()[1]->y()) << "side by side";
    EXPECT_TRUE(labels(wide->buttons()[0], "feature").isEmpty());
    QStringList badges;
    for (auto* badge : wide->buttons()[1]->findChildren<QWidget*>(QStringLiteral("feature")))
        badges << badge->findChildren<QLabel*>().back()->text();
    // The entry names fragment first and warp_over_proxies second, but the badges come out the
    // other way round.
    EXPECT_EQ(badges, (QStringList{QStringLiteral("WARP"), QStringLiteral("Fragment")})) << "in the table's order";

    // Only the window is resized, because the number of columns depends on its width: two need
    // more than 456 pixels.
    window->resize(456, 400);
    test::drainEvents();
    EXPECT_EQ(wide->columns(), 1) << "456 is not wider than 456";
}

TEST_F(FreeBtnsTest, TextsFollowTheLanguageAndATapAsksForConsentFirst) {
    publish({{"profiles", {freeEntry("One", {})}}});
    // Changed before the grid is built, so the entry appears in Persian from the start; the
    // sample's Persian title for "One" is "fa One".
    container->notifier(localePreferencesProvider)->changeLocale(AppLocale::fa);
    FreeBtns* persian = show(400);
    ASSERT_EQ(persian->buttons().size(), 1u);
    EXPECT_EQ(persian->columns(), 1);
    EXPECT_EQ(persian->buttons()[0]->accessibleName(), QStringLiteral("fa One"));

    // The answer has to be in place before the tap, because the question is asked in response to
    // it.
    dialogs->answers = {false};
    QTest::mouseClick(persian->buttons()[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->calls.contains(QStringLiteral("showFreeProfileConsent")); }));
    // Gives an addition started despite the refusal the chance to show up before the profiles are
    // checked.
    test::drainEvents();
    EXPECT_TRUE(profiles().empty()) << "declined: nothing added";
}

}  // namespace
}  // namespace zarvo
