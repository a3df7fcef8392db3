#include "core/state/entry_link.h"
#include "core/state/providers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zarvo::state;

namespace {

class Setting : public Notifier<int> {
public:
    int build(Ref&) override { return 1; }
    void set(int v) { setState(v); }
};

// What an object built by an entry holds: functions over the entry's link.
struct Reader {
    std::function<int()> setting;
    std::function<bool()> alive;
};

}  // namespace

TEST(EntryLink, ReadsTheMomentsValueUntilItsEntryIsRebuiltOrGone) {
    ManualScheduler scheduler;
    NotifierProvider<Setting> setting("setting", Lifetime::keepAlive);
    NotifierProvider<Setting> trigger("trigger", Lifetime::keepAlive);
    Provider<std::shared_ptr<Reader>> reader("reader", Lifetime::keepAlive, [&](Ref& ref) {
        ref.watch(trigger);
        const EntryLink link(ref);
        return std::make_shared<Reader>(Reader{[link, &setting] { return link.read(setting); }, [link] { return link.alive(); }});
    });
    auto container = std::make_unique<Container>(std::vector<Override>{}, &scheduler);

    const auto first = container->read(reader);
    EXPECT_EQ(first->setting(), 1);
    container->notifier(setting)->set(2);
    EXPECT_EQ(first->setting(), 2);  // read at the moment of use, without rebuilding the reader

    // A rebuilt entry cuts the link of what it built before.
    container->notifier(trigger)->set(5);
    const auto second = container->read(reader);
    EXPECT_FALSE(first->alive());
    EXPECT_THROW(first->setting(), std::logic_error);
    EXPECT_EQ(second->setting(), 2);

    // An object that outlives its container never touches it.
    container.reset();
    EXPECT_FALSE(second->alive());
    EXPECT_THROW(second->setting(), std::logic_error);
}
