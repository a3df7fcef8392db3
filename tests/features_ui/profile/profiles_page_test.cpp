// The profile list page over the real profile stack: its tiles, selecting, the actions menu per
// profile kind, deleting through the confirmation, and going home when the last profile is gone.

#include "features/profile/overview/profiles_page.h"
#include "features/profile/widget/profiles_list_model.h"

#include "features/profile/profile_test_env.h"
#include "support/log_capture.h"
#include "ui/theme/theme.h"
#include "utils/async_mutation.h"

#include <QAccessible>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Runs the list page over real profiles while its ways out are replaced by members of the fixture:
// going home is counted, opened details are recorded by id, and the confirmation returns a preset
// answer. A test adds its profiles first and then calls open(), which waits for the rows. After
// that it acts through menus or taps and waits for the results, because selecting and deleting
// finish later than the call that starts them.
class ProfilesPageTest : public test::ProfileStackTest {
protected:
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
        repository();
    }
    void TearDown() override {
        // The page is built over the container of the profile stack, so it has to go before the
        // stack is torn down.
        page.reset();
        ProfileStackTest::TearDown();
    }
    void addRemote() {
        // The header sent along gives the profile its traffic figures, here 100 + 200 used out of
        // 1000; the tile's bar and its spoken description need them.
        server.serve("/sub", test::fixture(QStringLiteral("links_with_headers.txt")),
                     {{"subscription-userinfo", "upload=100; download=200; total=1000; expire=1893456000"}});
        ASSERT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/sub")))).has_value());
    }
    void addLocal() {
        ASSERT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("plain_links.txt"))))).has_value());
    }
    // Add the profiles before calling this. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void open() {
        ProfilesPage::Navigation nav;
        nav.goHome = [this] { ++homes; };
        nav.openDetails = [this](const QString& id) { details.push_back(id); };
        // The answer is read when the page asks, not when it is built, so a test can change
        // confirmAnswer between two deletions.
        nav.confirm = [this](QString, QString) -> QCoro::Task<bool> { co_return confirmAnswer; };
        page = std::make_unique<ProfilesPage>(*container, nav);
        page->resize(900, 700);
        page->show();
        // The rows arrive after construction, so a test that used row 0 at once could find none.
        ASSERT_TRUE(test::waitUntil([&] { return page->model()->rowCount() == int(profiles().size()); }));
    }
    // Lists the titles in menu order, without separators; entries of a submenu follow their
    // parent, indented by two spaces, one level deep.
    QStringList menuTitles(QMenu* menu) {
        QStringList out;
        for (auto* action : menu->actions()) {
            if (action->isSeparator()) continue;
            out << action->text();
            if (action->menu())
                for (auto* sub : action->menu()->actions()) out << QStringLiteral("  ") + sub->text();
        }
        return out;
    }
    // Finds an entry by its exact title at the top level or one level below; the first match wins.
    // Callers trigger the result directly, so a title the menu lacks would give them a null
    // pointer.
    QAction* entry(QMenu* menu, const QString& title) {
        for (auto* action : menu->actions()) {
            if (action->text() == title) return action;
            if (action->menu())
                for (auto* sub : action->menu()->actions())
                    if (sub->text() == title) return sub;
        }
        return nullptr;
    }

    std::unique_ptr<ProfilesPage> page;
    int homes = 0;
    std::vector<QString> details;
    // Refuses by default, so a deletion goes through only in a test that asks for it.
    bool confirmAnswer = false;
};

TEST_F(ProfilesPageTest, TilesListTheProfilesAndTheMenuFollowsTheProfileKind) {
    addRemote();
    addLocal();
    open();
    ASSERT_EQ(page->model()->rowCount(), 2);
    // The active (local, added last) profile comes first.
    EXPECT_TRUE(page->model()->profileAt(0)->isLocal());
    EXPECT_EQ(menuTitles(page->openMenu(0)),
              (QStringList{QStringLiteral("Share"), QStringLiteral("  JSON to clipboard"), QStringLiteral("Edit"), QStringLiteral("Delete")}));
    // A remote profile has an address, which adds Update and the two URL entries to what the local
    // one offers.
    EXPECT_EQ(menuTitles(page->openMenu(1)),
              (QStringList{QStringLiteral("Update"), QStringLiteral("Share"), QStringLiteral("  URL to clipboard"),
                           QStringLiteral("  Show URL QR"), QStringLiteral("  JSON to clipboard"), QStringLiteral("Edit"),
                           QStringLiteral("Delete")}));
    entry(page->openMenu(1), QStringLiteral("Edit"))->trigger();
    // Editing hands over the profile's id, not its row, since rows change their order when another
    // profile becomes active.
    EXPECT_EQ(details, std::vector<QString>{page->model()->profileAt(1)->id()});
    // The remote tile is taller: it carries the traffic bar and the figures.
    EXPECT_GT(page->list()->visualRect(page->model()->index(1)).height(), page->list()->visualRect(page->model()->index(0)).height());

    // Screen readers hear what a tap does, and the traffic a subscription used.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    const QString local = page->model()->profileAt(0)->name();
    const QString remote = page->model()->profileAt(1)->name();
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Active profile name: \"%1\".").arg(local));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Select \"%1\" as active profile").arg(remote));
    // A local profile has no subscription, so nothing is said about traffic; an empty description
    // is the expected result.
    EXPECT_TRUE(list->child(0)->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(list->child(1)->text(QAccessible::Description).endsWith(QStringLiteral(" traffic consumed")))
        << list->child(1)->text(QAccessible::Description).toStdString();
}

// The first tap goes home at once, while the selection is still running behind it. That work
// therefore has to outlive the visit to the page, and a second tap must not start it again.
TEST_F(ProfilesPageTest, TappingATileTwiceSelectsOnceAndLeavesTheList) {
    addRemote();
    addLocal();
    open();
    // Taken before the tap, because the selected profile moves to row 0 and row 1 then holds
    // another one.
    const QString remoteId = page->model()->profileAt(1)->id();
    test::LogCapture logs;
    page->tap(1, false);
    page->tap(1, false);
    EXPECT_EQ(homes, 1);  // the list is left at once; the second tap is ignored
    // One mutation follows the selection, on the window, until its outcome is handled.
    const auto mutations = [&] { return page->window()->findChildren<MutationController*>(); };
    ASSERT_EQ(mutations().size(), 1);
    // Running, or ended with its outcome still to be handled on the next turn.
    EXPECT_FALSE(mutations().front()->state().failure());
    ASSERT_TRUE(test::waitUntil([&] { return page->model()->profileAt(0) && page->model()->profileAt(0)->id() == remoteId; }));
    // Wait for this before reading the toasts: an error would be shown while the outcome is being
    // handled, so an earlier check could miss it.
    ASSERT_TRUE(test::waitUntil([&] { return mutations().isEmpty(); }));
    EXPECT_TRUE(toasts->errors.isEmpty());
    // One log line confirms that the change itself ran once, not merely that the page went home
    // once.
    EXPECT_EQ(logs.lines().filter(QStringLiteral("changing active profile to")).size(), 1);
}

// The same entry is triggered twice, first with the question refused and then with it accepted.
TEST_F(ProfilesPageTest, DeleteAsksFirstAndTheLastProfileGoneGoesHome) {
    addLocal();
    open();
    confirmAnswer = false;
    entry(page->openMenu(0), QStringLiteral("Delete"))->trigger();
    // Gives a deletion that ignored the refusal the chance to run, so that the count below would
    // show it.
    test::drainEvents();
    EXPECT_EQ(profiles().size(), 1u);
    confirmAnswer = true;
    entry(page->openMenu(0), QStringLiteral("Delete"))->trigger();
    // Going home comes after the deletion, so once it has happened the empty list can be checked
    // without another wait.
    ASSERT_TRUE(test::waitUntil([&] { return homes == 1; }));
    EXPECT_TRUE(profiles().empty());
    EXPECT_EQ(reconnector->aborts, 1);  // it was the active profile
}

}  // namespace
}  // namespace zarvo
