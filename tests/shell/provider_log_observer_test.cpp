#include "provider_log_observer.h"

#include "core/state/providers.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
class Flag : public state::Notifier<bool> {
public:
    bool build(state::Ref&) override { return false; }
};
}  // namespace

TEST(ProviderLogObserverTest, WritesTheThreeLineForms) {
    std::vector<QString> lines;
    ProviderLogObserver observer([&](const QString& l) { lines.push_back(l); });
    state::NotifierProvider<Flag> debugMode(QStringLiteral("debugModeNotifierProvider"), state::Lifetime::autoDispose);
    state::NotifierProvider<Flag> unnamed(QString(), state::Lifetime::keepAlive);
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    c.addObserver(&observer);
    {
        auto sub = c.listen(debugMode, [](auto&, auto&) {});
        c.notifier(debugMode)->setState(true);
    }
    scheduler.runDue();
    c.read(unnamed);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], QStringLiteral("didAddProvider : debugModeNotifierProvider : false"));
    EXPECT_EQ(lines[1], QStringLiteral("didUpdateProvider : debugModeNotifierProvider : false -> true"));
    EXPECT_EQ(lines[2], QStringLiteral("didDisposeProvider : debugModeNotifierProvider"));
    EXPECT_EQ(lines[3], QStringLiteral("didAddProvider : NotifierProvider : false"));
}
