/*
 * Runs findUnnamedAwaits over source text held in string literals and looks at what it reports. A
 * co_await on a plain name, a dereferenced name or std::move of a name passes, while a call, a
 * temporary, a lambda or a member access is reported with its operand text and line. The samples
 * are only scanned, not compiled, so the names in them need no declarations.
 */
#include "await_rule.h"

#include <gtest/gtest.h>

namespace zarvo::tools {
namespace {

TEST(AwaitRuleTest, NamedLocalsPass) {
    const char* source = R"cpp(
        QCoro::Task<int> f() {
            auto task = work();
            auto a = co_await task;
            result.emplace(co_await std::move(task));
            auto b = co_await *parsing;
            if (co_await ready) {}
            // co_await comments(are, ignored);
            /* co_await Blocks{too}; */
            const char* s = "co_await strings(too)";
            const char c = ';';
            auto big = 1'000'000;
            co_return co_await task;
        }
        struct Slot {
            Awaiter operator co_await() const& noexcept { return Awaiter(state); }
            Awaiter operator  co_await() const&& = delete;
        };)cpp";
    EXPECT_TRUE(findUnnamedAwaits(source).empty());
}

TEST(AwaitRuleTest, EveryOtherShapeIsFoundWithItsLine) {
    struct Case {
        const char* source;
        // The operand stops where its own brackets close: the emplace sample expects
        // QCoro::sleepFor(1ms) without the closing bracket of emplace.
        const char* operand;
    };
    const Case cases[] = {
        {"x = co_await work(a, b);", "work(a, b)"},
        {"x = co_await Awaiter{slot};", "Awaiter{slot}"},
        {"co_return co_await typename Slot<T>::Awaiter(slot);", "typename Slot<T>::Awaiter(slot)"},
        {"x = co_await f(Dirs{a, b});", "f(Dirs{a, b})"},
        {"co_await [&] { return g(); }();", "[&] { return g(); }()"},
        {"x = co_await (*client)->stop(Empty());", "(*client)->stop(Empty())"},
        {"r.emplace(co_await QCoro::sleepFor(1ms));", "QCoro::sleepFor(1ms)"},
        {"x = co_await obj.member;", "obj.member"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string("// first line\n") + c.source;
        const auto found = findUnnamedAwaits(source);
        // Stops here on an empty result, because found[0] is read next.
        ASSERT_EQ(found.size(), 1u) << c.source;
        EXPECT_EQ(found[0].operand, c.operand);
        EXPECT_EQ(found[0].line, 2);
    }
}

TEST(AwaitRuleTest, AWordThatOnlyContainsTheKeywordIsNoAwait) {
    EXPECT_TRUE(findUnnamedAwaits("int my_co_await_count = co_awaiting(1);").empty());
}

}  // namespace
}  // namespace zarvo::tools
