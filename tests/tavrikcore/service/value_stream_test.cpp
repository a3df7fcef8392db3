/*
 * Checks how ValueStream delivers values: a listener gets the latest one on joining, then the
 * later ones until its subscription is closed. A value published from inside a callback waits
 * until the running round is over, so all listeners see the same order. Subscriptions may be
 * closed during their own call or after the stream is destroyed.
 */
#include "core/state/value_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zarvo::state {
namespace {

TEST(ValueStream, ANewListenerGetsTheLatestValueThenEveryLaterOne) {
    ValueStream<int> stream;
    std::vector<int> early;
    auto first = stream.listen([&](int v) { early.push_back(v); });  // nothing published yet
    EXPECT_TRUE(early.empty());
    stream.add(1);
    stream.add(2);
    std::vector<int> late;
    auto second = stream.listen([&](int v) { late.push_back(v); });
    stream.add(3);
    EXPECT_EQ(early, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(late, (std::vector<int>{2, 3}));
    second.close();
    stream.add(4);
    EXPECT_EQ(late, (std::vector<int>{2, 3}));
}

TEST(ValueStream, ValuesPublishedWhileNotifyingArriveAfterTheRoundInOrder) {
    ValueStream<int> stream;
    std::vector<int> a, b;
    auto subA = stream.listen([&](int v) {
        a.push_back(v);
        if (v == 1) stream.add(2);  // re-entrant publication
    });
    auto subB = stream.listen([&](int v) { b.push_back(v); });
    stream.add(1);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{1, 2}));  // never 2 before 1
    EXPECT_EQ(stream.value(), 2);
}

TEST(ValueStream, ListenersMayLeaveWhileBeingCalledAndSubscriptionsOutliveTheStream) {
    auto stream = std::make_unique<ValueStream<int>>();
    std::vector<int> seen;
    // The callback must name the subscription that listen() has yet to return, hence the optional.
    // Nothing is published before the assignment, so the callback cannot meet it empty.
    std::optional<Subscription> self;
    self = stream->listen([&](int v) {
        seen.push_back(v);
        self->close();  // leaves from inside its own call
    });
    std::vector<int> other;
    auto keep = stream->listen([&](int v) { other.push_back(v); });
    stream->add(1);
    stream->add(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(other, (std::vector<int>{1, 2}));
    // Only the second listener is left, the first having closed itself at value 1.
    EXPECT_EQ(stream->listenerCount(), 1u);
    stream.reset();
    keep.close();  // no crash after the stream is gone
}

}  // namespace
}  // namespace zarvo::state
