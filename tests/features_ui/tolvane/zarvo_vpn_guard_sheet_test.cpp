// The foreign-VPN sheet offscreen over the real connection stack (the stand-in core, the connection
// state machine) with the guard reading a table of interfaces.

#include "features/tolvane/widget/zarvo_vpn_guard_listener.h"
#include "features/tolvane/widget/zarvo_vpn_guard_sheet.h"

#include "features/connection/connection_test_env.h"
#include "features/tolvane/guard/zarvo_vpn_guard.h"
#include "support/interface_table.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/theme/theme.h"
#include "utils/detached_task.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zarvo::test {
namespace {

// Starts connects with a chosen list of interfaces and follows each refusal from the signal to the
// sheet, then works the sheet's buttons. A refused start puts a block into the signal; the
// listener clears it again and opens a sheet in the window's overlay layer, where the helpers find
// it and its parts by object name. The tests swap the contents of the shared table between clicks,
// so the next look sees other interfaces. Waits on the guard go through advanceUntil(), which
// moves the scheduler's clock.
class ForeignVpnSheetTest : public ConnectionStackTest {
protected:
    // foreignVpnGuardProvider is made to hand out the object zarvoVpnGuardProvider holds, so both
    // lead to one guard and a pass to skip its check is not split between two. The table has a
    // member initializer and so exists before this override can be called.
    std::vector<state::Override> moreOverrides() override {
        return {interfaceSourceProvider.overrideWithValue(InterfaceTable::sourceOf(table)),
                foreignVpnGuardProvider.overrideWith(
                    [](state::Ref& ref) -> std::shared_ptr<ForeignVpnGuard> { return ref.read(zarvoVpnGuardProvider); })};
    }
    void SetUp() override {
        ui::Animations::setEnabled(false);
        ConnectionStackTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it is asked for
        // here before the container is used.
        if (HasFatalFailure()) return;
        _keep = container->listen(connectionNotifierProvider, [](const auto&, const auto&) {});
        // Setting a block adds one and clearing it adds nothing, as has_value() counts as 1 or 0.
        _signals = container->listen(zarvoForeignVpnSignalProvider, [this](const auto&, const auto& block) { raised += block.has_value(); });
        ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
        addProfile(QStringLiteral("Alpha"));
        window.resize(900, 700);
        layer = new ui::OverlayLayer(&window);
        listener = new ZarvoVpnGuardListener(*container, new QWidget(), &window);
        window.show();
        container->read(ui::rootNavKeyProvider)->layer = layer;
    }
    void TearDown() override {
        // The subscriptions and the listener work on the container, so they are let go before the
        // base fixture takes its stack down.
        _keep = {};
        _signals = {};
        delete listener;
        ConnectionStackTest::TearDown();
        ui::Animations::setEnabled(true);
    }

    // Runs the event loop with the clock going 25 ms a turn (the guard's second look waits 700 ms).
    bool advanceUntil(const std::function<bool()>& done) {
        // The clock moves before done() is asked, and a wait of 700 ms takes 28 turns of 25 ms.
        return waitUntil([&] {
            scheduler.advance(std::chrono::milliseconds(25));
            return done();
        });
    }
    QList<ForeignVpnSheet*> sheets() const { return layer->findChildren<ForeignVpnSheet*>(); }
    ForeignVpnSheet* sheet() const { return qobject_cast<ForeignVpnSheet*>(layer->top()); }
    template <class W>
    W* part(const char* name) const {
        return sheet() ? sheet()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // False while no sheet is on top too, so one wait covers both the opening and the end of the
    // look, and part() finds a sheet afterwards.
    bool checked() const { return sheet() && !sheet()->checking(); }
    // Starts the core service refused because of another VPN.
    int warnings() const {
        int n = 0;
        for (const auto& r : logs.records()) n += r.message.startsWith(QStringLiteral("foreign VPN interfaces: "));
        return n;
    }

    std::shared_ptr<InterfaceTable> table = std::make_shared<InterfaceTable>();
    QWidget window;
    ui::OverlayLayer* layer = nullptr;
    ZarvoVpnGuardListener* listener = nullptr;
    int raised = 0;  // blocks put into the signal

private:
    state::Subscription _keep;
    state::Subscription _signals;
};

TEST_F(ForeignVpnSheetTest, ABlockedConnectOpensOneSheetThatConnectsOnceTheOtherVpnIsGone) {
    table->set({{"wg0", {"10.66.0.1"}}});
    startDetached(connection()->toggleConnection());
    ASSERT_TRUE(advanceUntil([&] { return checked(); })) << logs.lines().join(u'\n').toStdString();
    EXPECT_FALSE(container->read(zarvoForeignVpnSignalProvider).has_value()) << "the listener took the block up";
    EXPECT_EQ(part<QLabel>("foreignVpnTitle")->text(), QStringLiteral("Сейчас включён другой VPN"));
    EXPECT_TRUE(part<QLabel>("foreignVpnBody")->text().startsWith(QStringLiteral("Два VPN одновременно мешают друг другу")));
    EXPECT_EQ(part<QLabel>("foreignVpnFound")->text(), QStringLiteral("Найдено: wg0 (10.66.0.1)"));
    EXPECT_TRUE(part<QLabel>("foreignVpnFound")->isVisible());
    EXPECT_EQ(part<QPushButton>("foreignVpnConnect")->text(), QStringLiteral("Сначала выключите другой VPN"));
    EXPECT_FALSE(part<QPushButton>("foreignVpnConnect")->isEnabled());
    EXPECT_TRUE(part<QPushButton>("foreignVpnForce")->isVisible());
    EXPECT_TRUE(dialogs->alerts.isEmpty()) << "no alert for a foreign VPN";
    EXPECT_FALSE(connectionState().hasError());

    // A second refusal while the sheet is open shows no second sheet.
    startDetached(connection()->toggleConnection());
    // Two raised blocks and an empty signal mean that the listener has already dealt with the
    // second one; counting the sheets any earlier would prove nothing.
    ASSERT_TRUE(advanceUntil([&] { return raised == 2 && !container->read(zarvoForeignVpnSignalProvider).has_value(); }));
    drainEvents();
    EXPECT_EQ(sheets().size(), 1);

    // The other VPN goes; "check again" offers to connect, without "connect anyway".
    table->set({{"en0", {"192.168.1.20"}}});
    QTest::mouseClick(part<QPushButton>("foreignVpnRecheck"), Qt::LeftButton);
    // checked() may still be true from the look before the click, so the wait also asks for the
    // button that the new result enables.
    ASSERT_TRUE(advanceUntil([&] { return checked() && part<QPushButton>("foreignVpnConnect")->isEnabled(); }));
    EXPECT_EQ(part<QPushButton>("foreignVpnConnect")->text(), QStringLiteral("Подключить Зарво"));
    EXPECT_FALSE(part<QPushButton>("foreignVpnForce")->isVisible());
    EXPECT_FALSE(part<QLabel>("foreignVpnFound")->isVisible());

    // Back in front, the sheet looks again.
    table->set({{"tun3", {"10.9.0.2"}}});
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(advanceUntil([&] { return checked() && !part<QPushButton>("foreignVpnConnect")->isEnabled(); }));
    EXPECT_EQ(part<QLabel>("foreignVpnFound")->text(), QStringLiteral("Найдено: tun3 (10.9.0.2)"));

    table->set({});
    QTest::mouseClick(part<QPushButton>("foreignVpnRecheck"), Qt::LeftButton);
    ASSERT_TRUE(advanceUntil([&] { return checked() && part<QPushButton>("foreignVpnConnect")->isEnabled(); }));
    QTest::mouseClick(part<QPushButton>("foreignVpnConnect"), Qt::LeftButton);
    ASSERT_TRUE(advanceUntil([&] { return layer->top() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return !foreignVpnSheetOpen(); }));
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected())) << logs.lines().join(u'\n').toStdString();
    // Both toggles made under wg0 were refused; looking again from the sheet logs nothing, and the
    // last start passed.
    EXPECT_EQ(warnings(), 2);
}

TEST_F(ForeignVpnSheetTest, ConnectAnywayLetsExactlyOneStartPass) {
    table->set({{"tun0", {"10.8.0.2"}}});
    startDetached(connection()->toggleConnection());
    ASSERT_TRUE(advanceUntil([&] { return checked(); }));
    QTest::mouseClick(part<QPushButton>("foreignVpnForce"), Qt::LeftButton);
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected())) << logs.lines().join(u'\n').toStdString();
    EXPECT_EQ(layer->top(), nullptr);
    EXPECT_EQ(warnings(), 1);

    startDetached(connection()->toggleConnection());
    ASSERT_TRUE(waitForConnection(ConnectionStatus::disconnected()));
    startDetached(connection()->toggleConnection());
    ASSERT_TRUE(advanceUntil([&] { return checked(); })) << "the next start is checked again";
    EXPECT_EQ(warnings(), 2);
    // The pass given by the force button was used up by the start it let through; had it stayed,
    // the next start would have gone unchecked.
    EXPECT_FALSE(container->read(zarvoVpnGuardProvider)->skipPending());
}

TEST_F(ForeignVpnSheetTest, TheConnectActionWhileNotDisconnectedOnlyClosesTheSheet) {
    startDetached(connection()->toggleConnection());
    ASSERT_TRUE(waitForConnection(ConnectionStatus::connected()));
    // A running connection gives no refusal to open the sheet, so it is opened by hand. The table
    // is empty, which leaves the connect button enabled to click.
    startDetached(showForeignVpnSheet(*container, ZarvoForeignVpnInfo{}, ZarvoGuardReason::preflight));
    ASSERT_TRUE(advanceUntil([&] { return checked(); }));
    QTest::mouseClick(part<QPushButton>("foreignVpnConnect"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return layer->top() == nullptr; }));
    // A toggle started by mistake would need some turns of the event loop to show, so it gets ten
    // before the state is read.
    for (int i = 0; i < 10; ++i) drainEvents();
    EXPECT_TRUE(connectionState().isData() && *connectionState().valueOrNull() == ConnectionStatus::connected());
}

}  // namespace
}  // namespace zarvo::test
