// The country guard over a scripted outbound group: which server it selects on each group update,
// when it asks the core for a URL test, its 3-second and 30-second gates on a clock that moves only
// when told, its log line; and the picker's actions (choose a country or automatic, measure again).

#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/connection/notifier/service_running.h"
#include "features/profile/subscription_server.h"
#include "features/proxy/data/proxy_repository.h"
#include "features/proxy/notifier/outbound_group_provider.h"
#include "features/tolvane/country/zarvo_country_guard.h"
#include "features/tolvane/country/zarvo_country_notifier.h"
#include "support/fake_proxy_repository.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <map>

namespace zarvo::test {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Stands for the service's running state; it starts as true, so a world is connected until a test
// calls setRunning(false).
class RunningFlag final : public state::Notifier<bool> {
public:
    bool build(state::Ref&) override { return true; }
};
const state::NotifierProvider<RunningFlag> countryRunningFlag(QStringLiteral("countryRunningFlag"), state::Lifetime::keepAlive);

struct Member {
    const char* tag;
    int delay;
    const char* selectedTag = nullptr;  // set: the nested automatic member
};

// Builds the group named select. The selected tag is written on the group and as a mark on the
// member with that tag, so the two agree. A member with selectedTag becomes a nested group:
// {"auto", 30, "Зарво-NL-1-hy2"} is a group that now uses that UDP server.
tcore::OutboundGroup groupOf(const char* selected, std::initializer_list<Member> members) {
    tcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected(selected);
    for (const auto& m : members) {
        auto* item = group.add_items();
        item->set_tag(m.tag);
        item->set_urltestdelay(m.delay);
        item->set_isgroup(m.selectedTag != nullptr);
        if (m.selectedTag) item->set_groupselectedtag(m.selectedTag);
        // The std::string compares the characters; two char pointers would compare addresses.
        item->set_isselected(std::string(selected) == m.tag);
    }
    return group;
}

// One connected app: its preferences, a clock that moves only when told, the scripted group and
// the guard listening to it.
struct GuardWorld {
    // Brings one world up in order: preferences from a fresh home, the container with the running
    // flag and the fake repository in place of the real providers, and last the guard. The
    // container takes its time from the scheduler, so the gates open only when a test advances it.
    GuardWorld() {
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        // A constructor cannot use ASSERT, which returns, so a failure is thrown.
        if (!opened) throw std::runtime_error("the preferences cannot be opened");
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{
                sharedPreferencesProvider.overrideWithValue(*opened),
                serviceRunningProvider.overrideWith([](state::Ref& ref) { return ref.watch(countryRunningFlag); }),
                proxyRepositoryProvider.overrideWithValue(std::static_pointer_cast<ProxyRepository>(repository)),
            },
            &scheduler);
        // Reading the provider creates the guard; the result is not needed, as it then acts by
        // itself on group updates.
        container->read(zarvoCountryGuardProvider);
    }
    ~GuardWorld() {
        // The container goes first, while repository, scheduler and home still exist; the drain
        // then lets work already queued finish before they go too.
        container.reset();
        drainEvents();
    }

    bool choose(const QString& code) { return awaitDone(container->read(zarvoCountryActionsProvider)->choose(code)); }

    TempHome home;
    state::ManualScheduler scheduler;
    std::shared_ptr<FakeProxyRepository> repository = std::make_shared<FakeProxyRepository>();
    std::unique_ptr<state::Container> container;
};

// The raw pointers lead into the current world. A test that replaces the world has to set the ones
// it uses afterwards again.
class ZarvoCountryGuardTest : public ::testing::Test {
protected:
    void choose(const QString& code) { ASSERT_TRUE(world->choose(code)); }
    void setRunning(bool running) { world->container->notifier(countryRunningFlag)->setState(running); }
    // The guard's switch lines since the last clear.
    QStringList switchLines() const {
        QStringList out;
        for (const auto& m : logs.messages(QStringLiteral("bootstrap")))
            if (m.startsWith(QStringLiteral("zarvo country: "))) out << m;
        return out;
    }

    // Declared before the world, so it captures from the guard's start until after its end.
    LogCapture logs;
    std::unique_ptr<GuardWorld> world = std::make_unique<GuardWorld>();
    FakeProxyRepository* repository = world->repository.get();
    state::Container* container = world->container.get();
};

// Each row replays group updates against a new guard and checks what every one of them caused. A
// step finds the clock and the gates as the earlier steps of its row left them.
TEST_F(ZarvoCountryGuardTest, DecisionsOnGroupUpdates) {
    struct Step {
        int afterMs;  // clock moved before the update
        tcore::OutboundGroup group;
        QStringList selections;  // made on this update
        int urlTests = 0;        // started on this update
        const char* line = "";   // the switch's log line, when one is expected
    };
    // The two gates differ at their edge. URL tests: one at 0, none at 10 000 or at 30 000, the
    // next at 30 001. Switches in the last row: one at 4 000, none at 6 999, the next at 7 000,
    // exactly 3 s later. While the only TCP server has no delay nothing is selected, however long
    // the UDP server is in use.
    const struct {
        const char* name;
        const char* chosen;
        std::vector<Step> steps;
    } table[] = {
        {"a working server of the chosen country is kept though a faster one exists",
         "DE",
         {{0, groupOf("Зарво-DE-1-vless", {{"Зарво-DE-1-vless", 300}, {"Зарво-DE-2-vless", 50}}), {}}}},
        {"a server of another country gives way to the chosen country's best at once",
         "DE",
         {{0, groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 300}, {"Зарво-DE-2-vless", 50}}),
           {q("select>Зарво-DE-2-vless")}, 0, "zarvo country: DE → Зарво-DE-2-vless (was Зарво-FI-1-vless)"}}},
        {"a switch to an unmeasured server asks for a URL test",
         "DE",
         {{0, groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 0}}), {q("select>Зарво-DE-1-vless")}, 1}}},
        {"a chosen country without servers changes nothing",
         "SE",
         {{0, groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 30}}), {}}}},
        {"automatic: the automatic member's TCP choice is left alone, even a dead one",
         "",
         {{0, groupOf("auto", {{"auto", 65000, "Зарво-DE-1-vless"}, {"Зарво-DE-1-vless", 65000}, {"Зарво-NL-1-vless", 40}}), {}}}},
        {"automatic: a UDP server in use gives way to the measured TCP server",
         "",
         {{0, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 80}}),
           {q("select>Зарво-DE-1-vless")}, 0, "zarvo country: авто → Зарво-DE-1-vless (was auto/Зарво-NL-1-hy2)"}}},
        {"automatic: a UDP server in use and an unmeasured TCP server: URL tests at most once per 30 s, no switch",
         "",
         {{0, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 0}}), {}, 1},
          {10'000, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 0}}), {}, 0},
          {20'000, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 0}}), {}, 0},
          {1, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 0}}), {}, 1},
          // Measured now: the switch follows.
          {0, groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-DE-1-vless", 90}}),
           {q("select>Зарво-DE-1-vless")}}}},
        {"a dead server waits for a measured one, and a switch keeps 3 s from the previous one",
         "DE",
         {{0, groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 40}, {"Зарво-DE-2-vless", 0}}),
           {q("select>Зарво-DE-1-vless")}},
          {3'000, groupOf("Зарво-DE-1-vless", {{"Зарво-DE-1-vless", 65000}, {"Зарво-DE-2-vless", 0}}), {}},
          {1'000, groupOf("Зарво-DE-1-vless", {{"Зарво-DE-1-vless", 65000}, {"Зарво-DE-2-vless", 70}}), {q("select>Зарво-DE-2-vless")}},
          {1'000, groupOf("Зарво-DE-2-vless", {{"Зарво-DE-1-vless", 60}, {"Зарво-DE-2-vless", 65000}}), {}},
          {1'999, groupOf("Зарво-DE-2-vless", {{"Зарво-DE-1-vless", 60}, {"Зарво-DE-2-vless", 65000}}), {}},
          {1, groupOf("Зарво-DE-2-vless", {{"Зарво-DE-1-vless", 60}, {"Зарво-DE-2-vless", 65000}}), {q("select>Зарво-DE-1-vless")},
           0, "zarvo country: DE → Зарво-DE-1-vless (was Зарво-DE-2-vless)"}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A new world for each row, so no stored choice, clock time or gate carries over.
        world = std::make_unique<GuardWorld>();
        repository = world->repository.get();
        choose(q(row.chosen));
        // Choosing before any group is there only stores the choice.
        EXPECT_TRUE(repository->selections.isEmpty());
        int stepNo = 0;
        for (const auto& step : row.steps) {
            SCOPED_TRACE(stepNo++);
            world->scheduler.advance(std::chrono::milliseconds(step.afterMs));
            logs.clear();
            // Selections are cleared at each step but URL tests are kept for the check after the
            // loop, so their number is taken as a difference.
            const int testsBefore = int(repository->urlTests.size());
            repository->selections.clear();
            repository->publish(step.group);
            // The guard's work may be queued; the checks could otherwise run before it.
            drainEvents();
            EXPECT_EQ(repository->selections, step.selections);
            EXPECT_EQ(repository->urlTests.size() - testsBefore, step.urlTests);
            // Three cases: a given line must be the only one, a step without selections must log
            // no switch, and a selection with no line given leaves the text unchecked.
            if (*step.line) {
                EXPECT_EQ(switchLines(), QStringList{q(step.line)});
            } else if (step.selections.isEmpty()) {
                EXPECT_TRUE(switchLines().isEmpty());
            }
        }
        for (const auto& test : repository->urlTests) EXPECT_EQ(test, u"select");
    }
}

TEST_F(ZarvoCountryGuardTest, ALargeGroupIsDecidedOnTheSharedGroupAsASmallOne) {
    // Each case once as it is and once among thousands of servers that change nothing (dead ones
    // of a country nobody chose), which are counted on a worker.
    const struct {
        const char* name;
        const char* chosen;
        tcore::OutboundGroup group;
        QStringList selections;
    } table[] = {
        {"a country's best measured TCP server", "DE",
         groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-hy2", 10}, {"Зарво-DE-2-vless", 300}, {"Зарво-DE-3-vless", 50}}),
         {q("select>Зарво-DE-3-vless")}},
        {"a working server of the chosen country is kept", "DE",
         groupOf("Зарво-DE-2-vless", {{"Зарво-DE-2-vless", 300}, {"Зарво-DE-3-vless", 50}}), {}},
        {"automatic: a UDP server in use gives way to the first of the fastest TCP servers", "",
         groupOf("auto", {{"auto", 30, "Зарво-NL-1-hy2"}, {"Зарво-NL-1-hy2", 30}, {"Зарво-FI-1-vless", 0}, {"Зарво-DE-1-vless", 80},
                          {"Зарво-NL-2-vless", 80}}),
         {q("select>Зарво-DE-1-vless")}},
        {"automatic: a TCP server of the core's choice is left alone", "",
         groupOf("auto", {{"auto", 90, "Зарво-DE-1-vless"}, {"Зарво-DE-1-vless", 90}, {"Зарво-NL-1-vless", 10}}), {}},
    };
    // Both sizes share the expected selections: the size may change where the counting runs, not
    // the result.
    for (const bool large : {false, true}) {
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.name) + (large ? ", large" : ", small"));
            world = std::make_unique<GuardWorld>();
            repository = world->repository.get();
            container = world->container.get();
            // The choice is stored before the group exists, so the one update below makes the
            // decision.
            choose(q(row.chosen));
            tcore::OutboundGroup group = row.group;
            // With large false the condition fails at once and the row's group stays as it is.
            // Otherwise kLargeOutboundGroup members come on top of the row's own, which takes the
            // group past that size.
            for (int i = 0; large && i < kLargeOutboundGroup; ++i) {
                auto* dead = group.add_items();
                dead->set_tag(("\xD0\x97\xD0\xB0\xD1\x80\xD0\xB2\xD0\xBE-SE-" + std::to_string(i) + "-vless"));
                // No answer, and SE is chosen in no row, so these members can win neither a
                // country's ranking nor the automatic one.
                dead->set_urltestdelay(65000);
            }
            repository->publish(group);
            // Gives the group the current state was counted from, or null while it is not there
            // yet. The size check keeps an earlier group of another size from ending the wait.
            const auto counted = [&]() -> const tcore::OutboundGroup* {
                const auto value = container->read(zarvoConnectedCountriesProvider);
                const auto* state = value.valueOrNull();
                return state && state->group && state->group->items_size() == group.items_size() ? state->group.get() : nullptr;
            };
            ASSERT_TRUE(waitUntil([&] { return counted() != nullptr; }));
            drainEvents();
            EXPECT_EQ(repository->selections, row.selections);
            // The countries were counted over the group every reader shares, not a copy of it.
            EXPECT_EQ(counted(), container->read(zarvoGroupProvider).get());
            // These checks compare addresses, not contents: an equal copy would fail.
            EXPECT_EQ(counted(), container->read(outboundGroupProvider).valueOrNull()->get());
        }
    }
}

TEST_F(ZarvoCountryGuardTest, ChoosingWhileConnectedActsAtOnceAndMeasuringAsksTheCore) {
    choose("DE");
    // DE-2 wins with 50 ms over DE-1 with 300; FI-1 is faster still but of another country.
    repository->publish(groupOf("Зарво-FI-1-vless", {{"auto", 10, "Зарво-FI-1-vless"}, {"Зарво-FI-1-vless", 10}, {"Зарво-DE-1-vless", 300},
                                                    {"Зарво-DE-2-vless", 50}, {"Зарво-NL-1-vless", 90}}));
    EXPECT_EQ(repository->selections, QStringList{q("select>Зарво-DE-2-vless")});

    // The core has moved to DE-1 meanwhile; a country chosen within 3 s switches anyway...
    world->scheduler.advance(std::chrono::milliseconds(500));
    repository->publish(groupOf("Зарво-DE-1-vless", {{"auto", 10, "Зарво-FI-1-vless"}, {"Зарво-FI-1-vless", 10}, {"Зарво-DE-1-vless", 300},
                                                    {"Зарво-DE-2-vless", 50}, {"Зарво-NL-1-vless", 90}}));
    // The update alone adds nothing: DE-1 answers and is of the chosen country, though DE-2 is
    // faster. That sets a group update apart from a choice made by hand.
    EXPECT_EQ(repository->selections.size(), 1);
    choose("NL");
    // The first switch was only 500 ms ago, so the 3-second gate does not hold back a choice made
    // by hand.
    EXPECT_EQ(repository->selections.last(), q("select>Зарво-NL-1-vless"));
    // ...and a forced choice replaces a working server by the country's best.
    choose("DE");
    EXPECT_EQ(repository->selections.last(), q("select>Зарво-DE-2-vless"));
    EXPECT_EQ(container->read(zarvoCountryPref), u"DE");

    // Automatic hands the choice back to the core's automatic member.
    choose("");
    // The nested member auto of the published group is selected, not one of the servers it could
    // use.
    EXPECT_EQ(repository->selections.last(), u"select>auto");
    EXPECT_EQ(container->read(zarvoCountryPref), u"");
    // Taken before the repeat, so the check tells that neither the update, where auto uses a TCP
    // server, nor the second choice selects once more.
    const auto count = repository->selections.size();
    repository->publish(groupOf("auto", {{"auto", 10, "Зарво-FI-1-vless"}, {"Зарво-FI-1-vless", 10}}));
    choose("");  // already there
    EXPECT_EQ(repository->selections.size(), count);

    // Measuring again while connected is the core's URL test of the group.
    ASSERT_TRUE(awaitDone(container->read(zarvoCountryActionsProvider)->refreshPing()));
    // The whole list is compared, so this also shows that no earlier step asked for a test; each
    // server in the groups had a delay.
    EXPECT_EQ(repository->urlTests, QStringList{"select"});
}

TEST_F(ZarvoCountryGuardTest, ChoosingWhileDisconnectedOnlyStoresTheChoice) {
    setRunning(false);
    repository->publish(groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 30}}));
    choose("DE");
    // The group is there and FI-1 is of the wrong country, so only the missing connection holds
    // the switch back.
    EXPECT_TRUE(repository->selections.isEmpty());
    EXPECT_EQ(container->read(zarvoCountryPref), u"DE");

    // Connected again: the first group update applies the stored choice.
    setRunning(true);
    // The stored DE meets FI-1 in use, and the guard switches to the one German server.
    repository->publish(groupOf("Зарво-FI-1-vless", {{"Зарво-FI-1-vless", 20}, {"Зарво-DE-1-vless", 30}}));
    EXPECT_EQ(repository->selections, QStringList{q("select>Зарво-DE-1-vless")});
}

}  // namespace
}  // namespace zarvo::test
