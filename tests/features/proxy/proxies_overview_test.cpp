// The proxies page's logic: the sort orders, the delay marks and colours, the column formula, the
// stored order, and the group holder over the stand-in core (not connected, sorted groups, the
// selection shown at once, the group test, failures of the stream, the 15-second release).

#include "features/proxy/model/ordered_outbound_group.h"
#include "features/proxy/model/proxies_sort.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/proxy_test_env.h"
#include "support/fake_proxy_repository.h"

namespace zarvo::test {
namespace {

// With the defaults this is an untested single outbound without traffic, so a case names only the
// fields its order looks at.
tcore::OutboundInfo outbound(const char* tag, int delay = 0, bool isGroup = false, std::int64_t up = 0, std::int64_t down = 0) {
    tcore::OutboundInfo o;
    o.set_tag(tag);
    o.set_urltestdelay(delay);
    o.set_isgroup(isGroup);
    o.set_upload(up);
    o.set_download(down);
    return o;
}

// Builds a group in the given order, wraps it and reads the tags back by iterating the wrapper, so
// the result is the order the page would show. The tags are copied out because the wrapper and its
// group end with this function.
std::vector<std::string> sortedTags(std::vector<tcore::OutboundInfo> items, ProxiesSort sort) {
    tcore::OutboundGroup group;
    for (auto& item : items) *group.add_items() = std::move(item);
    const OrderedOutboundGroup ordered(std::make_shared<const tcore::OutboundGroup>(std::move(group)), sort);
    std::vector<std::string> tags;
    for (const auto& item : ordered) tags.push_back(item.tag());
    return tags;
}

using Tags = std::vector<std::string>;

TEST(ProxiesSortTest, EachOrderPutsGroupsFirstAndRanksTheRest) {
    // U+1F600 is a surrogate pair (D83D ...) and sorts before U+FF21 by code unit, though its
    // UTF-8 bytes sort after.
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string fullwidthA = "\xEF\xBC\xA1";
    // In the delay case 0 means untested and goes last, while 65535 ranks as an ordinary number
    // after 120. With upload and download added, the usage totals are 15, 7 and 2. The unsorted
    // case is the exception to groups coming first: "g" stays between "b" and "a".
    const struct {
        const char* name;
        std::vector<tcore::OutboundInfo> items;
        ProxiesSort sort;
        Tags expected;
    } table[] = {
        {"delay, untested last", {outbound("a", 0), outbound("b", 120), outbound("c", 65535), outbound("d", 40)}, ProxiesSort::delay,
         {"d", "b", "c", "a"}},
        {"delay, two untested keep their order", {outbound("u1", 0), outbound("g", 0, true), outbound("u2", 0), outbound("t", 5)},
         ProxiesSort::delay, {"g", "t", "u1", "u2"}},
        {"name, groups first, upper case before lower", {outbound("beta"), outbound("Zulu"), outbound("zz", 0, true), outbound("Alpha")},
         ProxiesSort::name, {"zz", "Alpha", "Zulu", "beta"}},
        {"name by UTF-16 code unit", {outbound(fullwidthA.c_str()), outbound(emoji.c_str())}, ProxiesSort::name, {emoji, fullwidthA}},
        {"usage, most traffic first", {outbound("low", 0, false, 1, 1), outbound("high", 0, false, 5, 10), outbound("grp", 0, true),
                                       outbound("mid", 0, false, 0, 7)},
         ProxiesSort::usage, {"grp", "high", "mid", "low"}},
        {"unsorted keeps the core's order", {outbound("b", 3), outbound("g", 0, true), outbound("a", 1)}, ProxiesSort::unsorted,
         {"b", "g", "a"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sortedTags(row.items, row.sort), row.expected);
    }
}

TEST(ProxiesSortTest, DelayMarksColoursAndColumns) {
    // QColor built from a QRgb ignores the alpha byte, so these are opaque colours.
    const QColor green(0xFF4CAF50), orange(0xFFFF6E40), red(0xFFF44336);
    // The rows sit on both sides of each limit: 799 and 800, 1499 and 1500, 65000 and 65001. The
    // last limit changes only the text, to a cross; the colour stays red. A delay of 0 has no text
    // but still gets the colour of a fast one.
    const struct {
        int delay;
        const char* text;
        QColor light;
    } table[] = {
        {0, "", green},           {799, "799", green},      {800, "800", orange}, {1499, "1499", orange},
        {1500, "1500", red},      {65000, "65000", red},    {65001, "×", red},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.delay);
        EXPECT_EQ(delayText(row.delay), QString::fromUtf8(row.text));
        EXPECT_EQ(delayColor(row.delay, false), row.light);
    }
    // The dark palette has its own colours but switches at the same 800.
    EXPECT_EQ(delayColor(799, true), QColor(0xFF8BC34A));
    EXPECT_EQ(delayColor(800, true), QColor(0xFFFF9800));
    EXPECT_EQ(delayColor(65001, true), QColor(0xFFFF5252));
    // The widths fit one column for each full 268: 535 falls one short of two, 536 is 2 x 268 and
    // 804 is 3 x 268. A width of 0 still gives one column, so the grid is never left without any.
    for (const auto& [width, columns] : {std::pair{535, 1}, {536, 2}, {100, 1}, {0, 1}, {804, 3}}) {
        EXPECT_EQ(proxyGridColumns(width), columns) << width;
    }
}

class ProxiesOverviewTest : public ProxyStackTest {
protected:
    using State = ProxiesOverviewNotifier::State;

    void SetUp() override {
        ProxyStackTest::SetUp();
        listen();
    }
    void TearDown() override {
        subscription.close();
        ProxyStackTest::TearDown();
    }
    // Apart from SetUp so that the release test can close the subscription and observe the holder
    // again.
    void listen() {
        subscription = container->listen(proxiesOverviewNotifierProvider, [this](const auto&, const State& next) { states.push_back(next); },
                                         true);
    }

    State current() { return container->read(proxiesOverviewNotifierProvider); }
    std::shared_ptr<ProxiesOverviewNotifier> notifier() { return container->notifier(proxiesOverviewNotifierProvider); }
    // Empty both for an error and for data without a group: the value is itself a pointer that may
    // be null, so there are two steps to check before iterating.
    Tags shownTags() {
        Tags tags;
        const State now = current();
        if (now.isData() && *now.valueOrNull())
            for (const auto& item : **now.valueOrNull()) tags.push_back(item.tag());
        return tags;
    }
    // Unlike shownTags this does not ask for data, so it also reads a group carried along by an
    // error state. No group gives an empty string.
    std::string selected() {
        const State now = current();
        const auto* group = now.valueOrNull();
        return group && *group ? (*group)->selected() : std::string();
    }
    // The first item with the tag decides; a tag that is absent counts as not shown.
    bool delayShown(const char* tag, int delay) {
        const State now = current();
        const auto* group = now.valueOrNull();
        if (!now.isData() || !group || !*group) return false;
        for (const auto& item : **group)
            if (item.tag() == tag) return item.urltestdelay() == delay;
        return false;
    }
    // Returns void because gtest's fatal assertions need that in a helper.
    void connectTwo() {
        ASSERT_TRUE(startCore(twoProxies(1, 2)));
        setRunning(true);
        // Three items are "auto", Frankfurt and Paris; tests that index the tags rely on all of
        // them having arrived.
        ASSERT_TRUE(waitUntil([&] { return shownTags().size() >= 3; }));
    }

    std::vector<State> states;
    state::Subscription subscription;
};

TEST_F(ProxiesOverviewTest, NotConnectedIsServiceNotRunningAndTheTestDoesNothing) {
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    ASSERT_TRUE(current().hasError());
    EXPECT_EQ(proxyFailureOf(*current().errorOrNull()), ProxyFailure::serviceNotRunning());
    // Without a connection both calls end as successes that did nothing, not as failures; the
    // haptic count below confirms that nothing was started.
    EXPECT_TRUE(run(notifier()->urlTest()).has_value());
    EXPECT_TRUE(run(notifier()->changeProxy(QStringLiteral("select"), QStringLiteral("Paris"))).has_value());
    EXPECT_EQ(haptics->light, 0);
    EXPECT_EQ(control({{"cmd", "listeners"}}).value("groups", -1), 0);
}

TEST_F(ProxiesOverviewTest, GroupsArriveSortedAndANewOrderResubscribes) {
    LogCapture logs;
    connectTwo();
    EXPECT_TRUE(logs.contains(QStringLiteral("ProxiesSortNotifier"), QStringLiteral("sort proxies by: [delay]")));
    // Scripted before the test runs, so that it measures known values and the order by delay can
    // be foretold.
    control({{"cmd", "scriptDelays"}, {"delays", {{"Frankfurt", 90}, {"Paris", 30}}}});
    ASSERT_TRUE(run(notifier()->urlTest()).has_value());
    EXPECT_EQ(haptics->light, 1);
    // "auto" is a member group, so it leads; then the measured delays ascending.
    ASSERT_TRUE(waitUntil([&] { return delayShown("Paris", 30) && delayShown("Frankfurt", 90); }));
    const Tags byDelay = shownTags();
    ASSERT_GE(byDelay.size(), 3u);
    EXPECT_EQ(byDelay[0], "auto");
    EXPECT_EQ(byDelay[1], "Paris");
    EXPECT_EQ(byDelay[2], "Frankfurt");

    states.clear();
    // Reversing the two proxies is the point: by delay Paris (30) leads Frankfurt (90), by name
    // Frankfurt comes first. Position 1 therefore tells the new order from the old.
    container->notifier(proxiesSortNotifierProvider)->update(ProxiesSort::name);
    // The order is stored under the enum's name, so renaming an enumerator would orphan the values
    // users have stored.
    EXPECT_EQ(container->read(sharedPreferencesProvider).requireValue()->get(QStringLiteral("proxies_sort_mode")),
              StoredValue(QStringLiteral("name")));
    ASSERT_TRUE(waitUntil([&] { return shownTags().size() >= 3 && shownTags()[1] == "Frankfurt"; }));
    EXPECT_EQ(shownTags()[2], "Paris");
}

TEST_F(ProxiesOverviewTest, ASelectionShowsAtOnceAndTheCoreConfirmsIt) {
    connectTwo();
    ASSERT_TRUE(run(notifier()->changeProxy(QStringLiteral("select"), QStringLiteral("Paris"))).has_value());
    EXPECT_EQ(selected(), "Paris");  // before any further group of the core
    EXPECT_EQ(haptics->light, 1);
    // Lets the core's own group arrive, which must agree with the selection shown ahead of it.
    drainEvents();
    EXPECT_EQ(selected(), "Paris");
    // Still one listener: showing a selection early does not open a second stream.
    EXPECT_EQ(control({{"cmd", "listeners"}}).value("groups", -1), 1);
}

TEST_F(ProxiesOverviewTest, AFailedSelectionChangesNothingAndIsGivenBack) {
    LogCapture logs;
    connectTwo();
    // Late groups from connecting are let in first, so that the values taken below are settled and
    // any later difference comes from the failed calls.
    drainEvents();
    const std::string before = selected();
    const Tags tags = shownTags();
    // The core has no "gone" in this group and refuses it. The failure is returned to the caller
    // as well as logged, and the state stays data.
    const auto outcome = run(notifier()->changeProxy(QStringLiteral("select"), QStringLiteral("gone")));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("ProxiesOverviewNotifier"), QStringLiteral("error selecting outbound")));
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(shownTags(), tags);

    // From here the delay test fails too, and again the shown group must not change.
    control({{"cmd", "force"}, {"method", "UrlTest"}, {"code", 14}, {"message", "core went away"}});
    EXPECT_FALSE(run(notifier()->urlTest()).has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("ProxiesOverviewNotifier"), QStringLiteral("error testing group")));
    EXPECT_EQ(shownTags(), tags);
}

TEST_F(ProxiesOverviewTest, AStreamFailureIsAnErrorOfTheState) {
    LogCapture logs;
    // Forced before the core starts and the service connects, so that no good group can arrive
    // ahead of the failure.
    control({{"cmd", "force"}, {"method", "OutboundsInfo"}, {"code", 13}, {"message", "stream broke"}});
    ASSERT_TRUE(startCore(twoProxies(1, 2)));
    setRunning(true);
    ASSERT_TRUE(waitUntil([&] { return current().hasError(); }));
    const auto failure = proxyFailureOf(*current().errorOrNull());
    ASSERT_TRUE(failure.has_value());
    // Told apart from the not-connected case, which is also an error state but carries
    // serviceNotRunning.
    EXPECT_TRUE(failure->isUnexpected());
    EXPECT_TRUE(logs.contains(QStringLiteral("ProxiesOverviewNotifier"), QStringLiteral("error receiving proxies")));
}

// Uses the core's listener count as evidence: as long as the holder lives, its stream stays open.
// The two rows lie 100 ms on either side of the 15 seconds.
TEST_F(ProxiesOverviewTest, TheHolderOutlivesItsLastObserverBy15Seconds) {
    connectTwo();
    const struct {
        std::chrono::milliseconds away;
        bool kept;
    } table[] = {{std::chrono::milliseconds(14'900), true}, {std::chrono::milliseconds(15'100), false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.away.count());
        // Each row must begin with exactly one open stream, otherwise a count left over from the
        // row before could decide the result.
        ASSERT_TRUE(waitUntil([&] { return control({{"cmd", "listeners"}}).value("groups", -1) == 1; }));
        subscription.close();
        // Work queued by closing runs before the clock moves, so that the whole of the row's time
        // counts towards the release.
        drainEvents();
        scheduler.advance(row.away);
        drainEvents();
        if (row.kept) {
            EXPECT_EQ(control({{"cmd", "listeners"}}).value("groups", -1), 1);
        } else {
            // Polled, since the core may notice the closed stream a little later; the kept case
            // above can be checked directly because nothing is meant to change.
            EXPECT_TRUE(waitUntil([&] { return control({{"cmd", "listeners"}}).value("groups", -1) == 0; }));
        }
        // Observes again: in the first row the holder still lives, and the second row needs an
        // observer it can take away.
        listen();
    }
}

TEST_F(ProxiesOverviewTest, AnUnknownStoredOrderReadsAsByDelay) {
    (void)container->read(sharedPreferencesProvider).requireValue()->set(QStringLiteral("proxies_sort_mode"), StoredValue(QStringLiteral("fastest")));
    // "fastest" is no name of a ProxiesSort, so reading it falls back to delay and does not fail.
    EXPECT_EQ(container->read(proxiesSortNotifierProvider), ProxiesSort::delay);
}

// A core that takes every selection and reports one fixed group.
std::shared_ptr<FakeProxyRepository> fixedGroupRepository() {
    // Both outbounds have a delay, 10 and 20, so by delay "a" is at index 0 and "b" at index 1;
    // the test below relies on that index.
    auto repository = std::make_shared<FakeProxyRepository>();
    tcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected("a");
    *group.add_items() = outbound("a", 10);
    *group.add_items() = outbound("b", 20);
    repository->group = std::move(group);
    return repository;
}

// A connected container whose proxies come from the test's own repository.
struct OwnRepositoryStack {
    // The caller keeps its own pointers to the repository and haptics, to script them and to read
    // what was recorded. The service is overridden as running, so no core process takes part.
    OwnRepositoryStack(std::shared_ptr<ProxyRepository> repository, std::shared_ptr<ProxyHaptics> haptics)
        : store(*PreferencesStore::open(home.file(QStringLiteral("preferences.json")))),
          container({sharedPreferencesProvider.overrideWithValue(store), serviceRunningProvider.overrideWithValue(true),
                     proxyRepositoryProvider.overrideWithValue(std::move(repository)),
                     proxyHapticsProvider.overrideWithValue(std::move(haptics))}) {}
    // The order of these members matters. They are built from top to bottom, the store from a file
    // in home and the container from the store, and they are destroyed the other way round, so the
    // container goes before the store and the directory goes last.
    TempHome home;
    std::shared_ptr<PreferencesStore> store;
    state::Container container;
};

TEST(ProxiesSelectionTest, ATagNoLongerInTheHeldGroupIsAskedForAndTheGridStaysAsItWas) {
    auto repository = fixedGroupRepository();
    auto haptics = std::make_shared<RecordingProxyHaptics>();
    OwnRepositoryStack stack(repository, haptics);
    auto& container = stack.container;
    long long published = 0;
    // The returned subscription must stay in scope for the whole test, as it keeps the holder
    // observed and the counter running.
    auto watching = container.listen(proxiesOverviewNotifierProvider, [&](const auto&, const auto&) { ++published; }, true);
    const auto before = container.read(proxiesOverviewNotifierProvider);
    ASSERT_TRUE(before.isData());
    const auto notifier = container.notifier(proxiesOverviewNotifierProvider);
    // Taken after the first group is held, so that only what the selection itself publishes would
    // change the count.
    const long long publishedBefore = published;
    const auto gone = awaitTask(notifier->changeProxy(QStringLiteral("select"), QStringLiteral("gone")));
    ASSERT_TRUE(gone.has_value());
    // Two layers: the wait's own result, checked above, and inside it the outcome of the
    // selection.
    EXPECT_TRUE(gone->has_value());
    // The request still goes out although the held group lacks the tag: that group may be older
    // than the core's.
    EXPECT_EQ(repository->selections, QStringList{QStringLiteral("select>gone")});
    EXPECT_EQ(published, publishedBefore);
    EXPECT_EQ(container.read(proxiesOverviewNotifierProvider).requireValue(), before.requireValue());  // the same group, untouched

    // A tag that is there shows as selected at once, in a new group; the held one is not changed.
    const auto b = awaitTask(notifier->changeProxy(QStringLiteral("select"), QStringLiteral("b")));
    ASSERT_TRUE(b.has_value());
    const auto after = container.read(proxiesOverviewNotifierProvider).requireValue();
    EXPECT_EQ(after->selected(), "b");
    EXPECT_TRUE(after->isSelected(1));
    // The earlier state is held in a variable here, just as an observer might hold it, so the new
    // selection must not write into it.
    EXPECT_EQ(before.requireValue()->selected(), "a");
    // One for each call, including the one for the missing tag.
    EXPECT_EQ(haptics->light, 2);
}

// `n` outbounds with delays in a scrambled order, a tenth untested, every fiftieth a member group.
tcore::OutboundGroup largeGroup(int n, int seed) {
    tcore::OutboundGroup group;
    group.set_tag("select");
    for (int i = 0; i < n; ++i) {
        // Tested delays run from 1 to 3000; with i = 1 and seed = 1 it is 1 + 112648 % 3000 =
        // 1649. Every fiftieth index is also a tenth, so the member groups have delay 0. With the
        // small seeds used here, the products fit an int up to an n of about 270000.
        const int delay = i % 10 == 0 ? 0 : 1 + (i * 7919 + seed * 104729) % 3000;
        *group.add_items() = outbound(("o-" + std::to_string(i)).c_str(), delay, i % 50 == 0, i % 7, (i * seed) % 13);
    }
    return group;
}

// "tag:delay" of each item in order.
Tags tagsOf(const OrderedOutboundGroup& group) {
    // The delay is part of the text because tags and groups are the same for each seed: sorted by
    // name, two seeds give the same sequence and only the delays tell them apart.
    Tags tags;
    for (const auto& item : group) tags.push_back(item.tag() + ":" + std::to_string(item.urltestdelay()));
    return tags;
}

// Orders the group directly in the calling thread and so gives the reference that the holder's
// result is compared with.
Tags tagsOf(tcore::OutboundGroup group, ProxiesSort sort) {
    return tagsOf(OrderedOutboundGroup(std::make_shared<const tcore::OutboundGroup>(std::move(group)), sort));
}

// Each round changes the order, checks that the held group follows, and then publishes three
// groups. The rounds build on each other through lastSeed, and the parts after the loop go on with
// the last group, which is sorted by usage.
TEST(ProxiesLargeGroupTest, ALargeGroupIsOrderedAndMarkedOffTheEventLoopAsItWouldBeInPlaceAndTheNewestWins) {
    auto repository = std::make_shared<FakeProxyRepository>();
    OwnRepositoryStack stack(repository, std::make_shared<RecordingProxyHaptics>());
    auto& container = stack.container;
    std::vector<ProxiesOverviewNotifier::State> states;
    auto watching = container.listen(proxiesOverviewNotifierProvider, [&](const auto&, const auto& next) { states.push_back(next); }, true);
    ASSERT_TRUE(repository->listening());
    // Tied to the notifier's own threshold, so the groups stay large enough for the worker if that
    // value changes.
    const int n = ProxiesOverviewNotifier::kOrderedOnWorkerFrom * 3;
    // Gives no tags while there is an error or no group, so it can be polled at any moment.
    const auto shown = [&]() -> Tags {
        const auto now = container.read(proxiesOverviewNotifierProvider);
        return now.isData() && *now.valueOrNull() ? tagsOf(**now.valueOrNull()) : Tags();
    };

    int lastSeed = 0;
    for (const ProxiesSort sort : {ProxiesSort::delay, ProxiesSort::name, ProxiesSort::usage}) {
        SCOPED_TRACE(EnumInfo<ProxiesSort>::name(sort).toStdString());
        container.notifier(proxiesSortNotifierProvider)->update(sort);
        (void)container.read(proxiesOverviewNotifierProvider);  // follows the shared group anew
        // Nothing has been published before the first round, so there is no held group to check
        // yet.
        if (lastSeed > 0) {
            // The group held is there at once, in the new order.
            const Tags again = tagsOf(largeGroup(n, lastSeed), sort);
            ASSERT_TRUE(waitUntil([&] { return shown() == again; }));
        }
        // The rounds end with seeds 3, 6 and 9; only the last group of each is expected to stay.
        const Tags expected = tagsOf(largeGroup(n, lastSeed + 3), sort);
        // Three groups in a row: whatever is published in between, the last one stays.
        states.clear();
        // Published back to back without letting the event loop run, so a newer group arrives
        // while older ones may still be on their way.
        for (int seed = lastSeed + 1; seed <= lastSeed + 3; ++seed) repository->publish(largeGroup(n, seed));
        lastSeed += 3;
        ASSERT_TRUE(waitUntil([&] { return shown() == expected; }));
        drainEvents();
        // Checked again after draining: an older result that finishes late would have replaced the
        // newest one by now.
        EXPECT_EQ(shown(), expected);
        for (const auto& value : states) EXPECT_FALSE(value.hasError());
    }

    // A selection in a large group shows at once, in the same order and over the very group, with
    // the tiles that changed: the one selected before and the new one.
    const Tags before = shown();
    // Held on to because the change further down is described as a step from this very object to
    // the next.
    const auto beforeGroup = container.read(proxiesOverviewNotifierProvider).requireValue();
    const auto selecting =
        awaitTask(container.notifier(proxiesOverviewNotifierProvider)->changeProxy(QStringLiteral("select"), QStringLiteral("o-7")));
    ASSERT_TRUE(selecting.has_value() && selecting->has_value());
    const auto selectedTag = [&] {
        const auto now = container.read(proxiesOverviewNotifierProvider);
        return now.isData() && *now.valueOrNull() ? (*now.valueOrNull())->selected() : std::string();
    };
    // Read without waiting, which is what proves that the selection shows at once.
    EXPECT_EQ(selectedTag(), "o-7");
    const auto marked = container.read(proxiesOverviewNotifierProvider).requireValue();
    EXPECT_EQ(tagsOf(*marked), before);
    // The underlying group is shared between both states, so the new selection is carried by the
    // ordered wrapper and no large group is copied for it.
    EXPECT_EQ(marked->group(), beforeGroup->group());
    const OutboundGroupChange* change = container.notifier(proxiesOverviewNotifierProvider)->change();
    ASSERT_NE(change, nullptr);
    // A change describes the step between two particular states; a reader has to confirm that they
    // are its own before updating only the listed tiles.
    EXPECT_TRUE(change->isBetween(beforeGroup, marked));
    EXPECT_EQ(change->kind, OutboundGroupChange::Kind::restyled);
    // Collected by position in the shown order, so the list is ascending, and the comparison below
    // expects that order too. largeGroup sets no selected tag, and an empty one matches no item,
    // which leaves just the position of "o-7".
    std::vector<int> expectedChanged;
    for (int i = 0; i < marked->size(); ++i)
        if (marked->item(i).tag() == "o-7" || marked->item(i).tag() == beforeGroup->selected()) expectedChanged.push_back(i);
    EXPECT_EQ(change->changed, expectedChanged);
    for (int i = 0; i < marked->size(); ++i) EXPECT_EQ(marked->isSelected(i), marked->item(i).tag() == "o-7");

    // A small value behind a large group waits for it, and is what stays.
    repository->publish(largeGroup(n, 5));
    repository->publish(std::optional<tcore::OutboundGroup>());
    ASSERT_TRUE(waitUntil([&] {
        const auto now = container.read(proxiesOverviewNotifierProvider);
        // No group is data with a null pointer, not an error.
        return now.isData() && !*now.valueOrNull();
    }));
    // A late result of the large group would show up here and fail the checks below.
    drainEvents();
    const auto last = container.read(proxiesOverviewNotifierProvider);
    ASSERT_TRUE(last.isData());
    EXPECT_FALSE(*last.valueOrNull());
}

}  // namespace
}  // namespace zarvo::test
