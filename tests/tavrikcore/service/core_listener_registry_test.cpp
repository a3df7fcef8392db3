// The core service's listener registry, with listeners that only count what happens to them.

#include "support/log_capture.h"
#include "tavrikcore/core_listener_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zarvo::test {
namespace {

// Listeners made by name; each records its closes and keeps the handler for its stream errors.
struct FakeStreams {
    struct Stream {
        int closes = 0;
        CoreListenerRegistry::ErrorHandler fail;
    };
    std::map<QString, std::shared_ptr<Stream>> made;

    CoreListenerRegistry::Factory factory(const QString& name) {
        return [this, name](CoreListenerRegistry::ErrorHandler streamError) {
            auto stream = std::make_shared<Stream>();
            stream->fail = std::move(streamError);
            made[name] = stream;
            return state::Subscription([stream] { ++stream->closes; });
        };
    }
    Stream& operator[](const QString& name) { return *made.at(name); }
};

class CoreListenerRegistryTest : public ::testing::Test {
protected:
    LogCapture logs;
    FakeStreams streams;
    std::optional<CoreListenerRegistry> registry{CoreListenerRegistry(log::Logger(QStringLiteral("TavrikCoreService")))};
};

TEST_F(CoreListenerRegistryTest, OneListenerPerKeyAndPrefixStops) {
    registry->listenSingle(QStringLiteral("fgLogListener"), streams.factory(QStringLiteral("fg")));
    registry->listenSingle(QStringLiteral("bgStatusListener"), streams.factory(QStringLiteral("status")));
    registry->listenSingle(QStringLiteral("bgLogListener"), streams.factory(QStringLiteral("bg1")));
    // The same key again: the running listener is stopped before the new one is made.
    registry->listenSingle(QStringLiteral("bgLogListener"), [&](CoreListenerRegistry::ErrorHandler) {
        EXPECT_EQ(streams[QStringLiteral("bg1")].closes, 1);
        return streams.factory(QStringLiteral("bg2"))({});
    });
    EXPECT_EQ(registry->keys(), (QStringList{QStringLiteral("bgLogListener"), QStringLiteral("bgStatusListener"),
                                             QStringLiteral("fgLogListener")}));

    registry->stopListenSingle(QStringLiteral("bg"));
    EXPECT_EQ(registry->keys(), QStringList{QStringLiteral("fgLogListener")});
    EXPECT_EQ(streams[QStringLiteral("bg1")].closes, 1);
    EXPECT_EQ(streams[QStringLiteral("bg2")].closes, 1);
    EXPECT_EQ(streams[QStringLiteral("status")].closes, 1);
    EXPECT_EQ(streams[QStringLiteral("fg")].closes, 0);

    // Destroying the registry stops the rest; a late stream error then does nothing.
    auto lateFailure = streams[QStringLiteral("fg")].fail;
    registry.reset();
    EXPECT_EQ(streams[QStringLiteral("fg")].closes, 1);
    lateFailure(ErrorObject(QStringLiteral("late")));
    EXPECT_TRUE(logs.records().empty());
}

TEST_F(CoreListenerRegistryTest, AStreamErrorIsLoggedHandledAndForgetsOnlyItsOwnListener) {
    std::vector<QString> handled;
    const auto onError = [&](const ErrorObject& error) { handled.push_back(error.toString()); };
    registry->listenSingle(QStringLiteral("bgStatusListener"), streams.factory(QStringLiteral("old")), onError);
    auto oldFailure = streams[QStringLiteral("old")].fail;
    registry->listenSingle(QStringLiteral("bgStatusListener"), streams.factory(QStringLiteral("new")), onError);

    // The replaced listener's error is still reported, but the new listener keeps running.
    oldFailure(ErrorObject(QStringLiteral("old broke")));
    EXPECT_EQ(registry->keys(), QStringList{QStringLiteral("bgStatusListener")});
    EXPECT_EQ(streams[QStringLiteral("new")].closes, 0);

    streams[QStringLiteral("new")].fail(ErrorObject(QStringLiteral("new broke")));
    EXPECT_TRUE(registry->keys().isEmpty());
    EXPECT_EQ(streams[QStringLiteral("new")].closes, 1);
    EXPECT_EQ(handled, (std::vector<QString>{QStringLiteral("old broke"), QStringLiteral("new broke")}));
    EXPECT_EQ(logs.count(QStringLiteral("TavrikCoreService"), QStringLiteral("Stream error: new broke")), 1);
    EXPECT_EQ(logs.records().back().level, log::Level::Error);
}

TEST_F(CoreListenerRegistryTest, ListenersThatStopThemselves) {
    // One that fails while it is being made: no key stays, and its subscription closes at once.
    int closes = 0;
    registry->listenSingle(QStringLiteral("fgLogListener"), [&](CoreListenerRegistry::ErrorHandler streamError) {
        streamError(ErrorObject(QStringLiteral("refused")));
        return state::Subscription([&] { ++closes; });
    });
    EXPECT_TRUE(registry->keys().isEmpty());
    EXPECT_EQ(closes, 1);

    // One whose error handler stops its own key and starts another listener: closed once.
    registry->listenSingle(
        QStringLiteral("bgStatusListener"), streams.factory(QStringLiteral("status")), [&](const ErrorObject&) {
            registry->stopListenSingle(QStringLiteral("bgStatusListener"));
            registry->listenSingle(QStringLiteral("bgStatusListener"), streams.factory(QStringLiteral("again")));
        });
    streams[QStringLiteral("status")].fail(ErrorObject(QStringLiteral("broke")));
    EXPECT_EQ(streams[QStringLiteral("status")].closes, 1);
    EXPECT_EQ(registry->keys(), QStringList{QStringLiteral("bgStatusListener")});
    EXPECT_EQ(streams[QStringLiteral("again")].closes, 0);

    // One whose closing starts another listener while a prefix stop runs: the new one stays.
    registry->listenSingle(QStringLiteral("bgLogListener"), [&](CoreListenerRegistry::ErrorHandler) {
        return state::Subscription(
            [&] { registry->listenSingle(QStringLiteral("fgLogListener"), streams.factory(QStringLiteral("fg"))); });
    });
    registry->stopListenSingle(QStringLiteral("bg"));
    EXPECT_EQ(registry->keys(), QStringList{QStringLiteral("fgLogListener")});
    EXPECT_EQ(streams[QStringLiteral("again")].closes, 1);
}

}  // namespace
}  // namespace zarvo::test
