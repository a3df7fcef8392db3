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

namespace {
class Address : public state::Notifier<QString> {
public:
    QString build(state::Ref&) override { return QStringLiteral("https://user:pw@sub.example/zarvo/K3y-1?token=t0k"); }
};
}  // namespace

TEST(ProviderLogObserverTest, MasksSecretsInValues) {
    std::vector<QString> lines;
    ProviderLogObserver observer([&](const QString& l) { lines.push_back(l); });
    state::NotifierProvider<Address> address(QStringLiteral("addressProvider"), state::Lifetime::keepAlive);
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    c.addObserver(&observer);
    c.read(address);
    ASSERT_EQ(lines.size(), 1u);
    for (const char* secret : {"pw", "K3y-1", "t0k"}) EXPECT_FALSE(lines[0].contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(lines[0].contains(QStringLiteral("sub.example"))) << lines[0].toStdString();
}
