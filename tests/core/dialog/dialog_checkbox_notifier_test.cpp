/*
 * Checks the provider that holds the ticked values of a checkbox dialog, keyed by its initial
 * selection. An update removes a value that is present and appends one that is not, so the order
 * follows the user's choices. The state lives only while someone listens.
 */
#include "core/dialog/dialog_checkbox_notifier.h"
#include "core/state/scheduler.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(DialogCheckboxNotifier, TogglesInSelectionOrderAndStartsAfreshOnceReleased) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    const auto& holder = dialogCheckboxNotifierProvider({QStringLiteral("quic"), QStringLiteral("tls")});
    {
        // This subscription keeps the holder alive. From quic, tls the updates give quic, tls,
        // dns, then tls, dns, and finally tls, dns, http.
        auto sub = c.listen(holder, [](auto&, auto&) {});
        EXPECT_EQ(c.read(holder), (QStringList{QStringLiteral("quic"), QStringLiteral("tls")}));
        c.notifier(holder)->update(QStringLiteral("dns"));
        c.notifier(holder)->update(QStringLiteral("quic"));
        c.notifier(holder)->update(QStringLiteral("http"));
        EXPECT_EQ(c.read(holder), (QStringList{QStringLiteral("tls"), QStringLiteral("dns"), QStringLiteral("http")}));
        // Another initial selection is another holder.
        EXPECT_EQ(c.read(dialogCheckboxNotifierProvider({})), QStringList{});
    }
    // Disposal is left to the scheduler, so the holder goes only when this runs; the next read
    // builds the initial selection again.
    scheduler.runDue();
    EXPECT_FALSE(c.exists(holder));
    EXPECT_EQ(c.read(holder), (QStringList{QStringLiteral("quic"), QStringLiteral("tls")}));
}

TEST(DialogCheckboxNotifier, RemovesEveryCopyOfASelectedValue) {
    state::ManualScheduler scheduler;
    state::Container c({}, &scheduler);
    const auto& holder = dialogCheckboxNotifierProvider({QStringLiteral("dns"), QStringLiteral("tls"), QStringLiteral("dns")});
    auto sub = c.listen(holder, [](auto&, auto&) {});
    // Both copies of dns go in one update, not just the first.
    c.notifier(holder)->update(QStringLiteral("dns"));
    EXPECT_EQ(c.read(holder), QStringList{QStringLiteral("tls")});
}
