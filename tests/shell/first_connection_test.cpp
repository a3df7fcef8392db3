// The whole app from its real start-up over the stand-in core, driven through its widgets the way a
// new user goes: the connection button asks for a profile, the add sheet takes one from a file, a
// press connects, a tap on the delay pill measures, the active outbound's card opens the proxies
// page, a tap there switches the outbound, and a press disconnects.

#include "bootstrap.h"

#include "core/exchange/recording_exchange.h"
#include "core/logger/logger_controller.h"
#include "features/app/widget/app_view.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/home/overview/home_page.h"
#include "features/home/widget/connection_button.h"
#include "features/home/widget/connection_circle.h"
#include "features/profile/widget/add_profile_modal.h"
#include "features/profile/widget/main_profile_tile.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/overview/proxies_overview_page.h"
#include "features/proxy/widget/active_proxy_delay_indicator.h"
#include "features/proxy/widget/active_proxy_footer.h"
#include "features/proxy/widget/proxy_grid_model.h"
#include "features/tolvane/widget/zarvo_vpn_guard_sheet.h"
#include "support/interface_table.h"
#include "support/startup_options.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/router/router.h"
#include "ui/theme/theme.h"
#include "ui/widget/shimmer_skeleton.h"
#include "utils/detached_task.h"

#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvo {
namespace {

// Counts the paints of a widget and those of its ancestors over its rectangle.
class PaintsOver final : public QObject {
public:
    explicit PaintsOver(QWidget* widget) : _widget(widget) {
        for (QWidget* w = widget; w; w = w->parentWidget()) w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* painted = static_cast<QWidget*>(watched);
        if (painted == _widget) {
            ++own;
        } else {
            const QRect area(_widget->mapTo(painted, QPoint(0, 0)), _widget->size());
            if (static_cast<QPaintEvent*>(event)->region().intersects(area)) ++behind;
        }
        return false;
    }
    int own = 0;
    int behind = 0;

private:
    QWidget* _widget;
};

class FirstConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(false);
        setDetachedErrorHandler([this](std::exception_ptr error) { detachedErrors << state::exceptionText(error); });
        // A user past the intro who reads English: the first-start defaults are behind them.
        QFile preferences(home.file(QStringLiteral("prefs.json")));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"intro_completed": true, "locale": "en"})");
        preferences.close();

        picker->openPath = QStringLiteral(ZARVO_TEST_FIXTURES "/profiles/plain_links.txt");
        BootstrapOptions options = test::startupOptionsUnder(home.path());
        // The interfaces the guard against other VPNs sees (ahead of the start-up's empty table).
        options.overrides.insert(options.overrides.begin(),
                                 interfaceSourceProvider.overrideWithValue(test::InterfaceTable::sourceOf(interfaces)));
        options.overrides.push_back(filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker)));
        options.consoleSink = [this](const QString& line) { console << line; };
        controller = std::make_unique<StartupController>(std::move(options));
        controller->start();
        ASSERT_TRUE(test::waitUntil([&] { return app() != nullptr; })) << console.join(u'\n').toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return homePage() != nullptr; }));
    }
    void TearDown() override {
        // The window goes before the container it shows.
        if (controller) delete controller->shownWindow();
        test::drainEvents();
        controller.reset();
        test::drainEvents();
        log::LoggerController::reset();
        qInstallMessageHandler(nullptr);
        setDetachedErrorHandler({});
        ui::Animations::setEnabled(true);
    }

    App* app() const { return qobject_cast<App*>(controller->shownWindow()); }
    state::Container& container() const { return *controller->bootstrap()->container(); }
    ui::OverlayPanel* top() const { return app()->overlayLayer()->top(); }
    HomePage* homePage() const { return qobject_cast<HomePage*>(app()->router()->currentPage()); }
    ProxiesOverviewPage* proxiesPage() const { return qobject_cast<ProxiesOverviewPage*>(app()->router()->currentPage()); }
    ConnectionCircle* circle() const { return app()->findChild<ConnectionCircle*>(QStringLiteral("home_connection_button")); }
    QString label() const { return homePage()->connectionButton()->label(); }
    ActiveProxyDelayIndicator* delayPill() const { return homePage()->findChild<ActiveProxyDelayIndicator*>(); }
    ActiveProxyFooter* card() const { return homePage()->findChild<ActiveProxyFooter*>(); }
    bool connectionIs(const ConnectionStatus& status) const {
        const auto state = container().read(connectionNotifierProvider);
        return state.isData() && *state.valueOrNull() == status;
    }
    // The outbound the core's main group says carries the traffic.
    std::string coreActiveTag() const {
        const auto active = container().read(activeProxyNotifierProvider);
        return active.isData() ? active.requireValue().tag() : std::string();
    }
    int positionOf(const std::string& tag) const {
        ProxyGridModel* grid = proxiesPage()->model();
        for (int i = 0; i < grid->count(); ++i)
            if (grid->tileAt(i)->tag == tag) return i;
        return -1;
    }
    std::optional<ProxyTileData> tile(const std::string& tag) const { return proxiesPage()->model()->tileAt(positionOf(tag)); }
    bool consoleHas(const QString& text) const {
        return std::any_of(console.begin(), console.end(), [&](const QString& line) { return line.contains(text); });
    }

    test::TempHome home;
    std::shared_ptr<test::InterfaceTable> interfaces = std::make_shared<test::InterfaceTable>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::unique_ptr<StartupController> controller;
    QStringList console;
    QStringList detachedErrors;
};

TEST_F(FirstConnectionTest, AProfileFromAFileConnectsSwitchesItsOutboundAndDisconnects) {
    EXPECT_EQ(app()->router()->currentRouteName(), QStringLiteral("home"));
    EXPECT_EQ(homePage()->profileTile(), nullptr);
    ASSERT_NE(circle(), nullptr);
    EXPECT_EQ(label(), QStringLiteral("Tap to connect"));

    // Without a profile the press explains, then offers the add sheet, and connects nothing.
    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return top() && top()->objectName() == u"noActiveProfileDialog"; }));
    QTest::mouseClick(top()->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<AddProfileModal*>(top()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return consoleHas(QStringLiteral("no active profile, not connecting")); }));

    QTest::mouseClick(top()->findChild<QToolButton*>(QStringLiteral("add_from_file_button")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return top() == nullptr && homePage() && homePage()->profileTile() != nullptr; }))
        << console.join(u'\n').toStdString();
    EXPECT_EQ(picker->requests, QStringList{QStringLiteral("open .txt json")});
    EXPECT_FALSE(homePage()->profileTile()->profile().name().isEmpty());
    EXPECT_TRUE(connectionIs(ConnectionStatus::disconnected()));

    // Connected, the button stays "Connecting..." until the outbound has a delay; a tap on the pill
    // measures it.
    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return connectionIs(ConnectionStatus::connected()); })) << console.join(u'\n').toStdString();
    // The card first holds the empty record of a fresh connection, then the core's first group.
    ASSERT_TRUE(test::waitUntil([&] {
        return delayPill()->isVisible() && card()->isVisible() && card()->outbound().tag() == "auto";
    })) << "card shows \"" << card()->outbound().tag() << "\"";
    EXPECT_EQ(label(), QStringLiteral("Connecting..."));
    EXPECT_TRUE(delayPill()->showsPlaceholder());
    {
        // Connected and idle, the placeholder's endless sweep repaints its own pixels only: frames
        // of the sweep bring no paint of the widgets behind it.
        auto* shimmer = delayPill()->findChild<ui::ShimmerSkeleton*>();
        ASSERT_NE(shimmer, nullptr);
        auto* sweep = shimmer->findChild<QVariantAnimation*>();
        ASSERT_NE(sweep, nullptr);
        test::drainEvents();
        PaintsOver paints(shimmer);
        for (int frame = 1; frame <= 12; ++frame) {
            sweep->setCurrentTime(frame * 40);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_GE(paints.own, 12);
        EXPECT_EQ(paints.behind, 0) << "ancestors painted under the sweep";
    }
    QTest::mouseClick(delayPill()->pill(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return label() == u"Connected"; }));
    EXPECT_TRUE(delayPill()->shownText().endsWith(QStringLiteral(" ms"))) << delayPill()->shownText().toStdString();
    EXPECT_EQ(circle()->color(), QColor::fromRgba(0xFF5CD65C));
    const std::string autoUses = card()->outbound().groupselectedtag();
    ASSERT_FALSE(autoUses.empty());

    // The card opens the proxies page; a tap on another outbound selects it at once, and the core's
    // next main group confirms it.
    QTest::mouseClick(card(), Qt::LeftButton, {}, QPoint(card()->width() - 8, card()->height() / 2));
    ASSERT_TRUE(test::waitUntil([&] { return proxiesPage() && proxiesPage()->shown() == u"grid" && proxiesPage()->model()->count() >= 3; }));
    EXPECT_EQ(app()->router()->currentRouteName(), QStringLiteral("proxies"));
    ASSERT_TRUE(tile("auto") && tile("auto")->selected);
    std::optional<ProxyTileData> chosen;
    for (int i = 0; i < proxiesPage()->model()->count() && !chosen; ++i) {
        const auto candidate = proxiesPage()->model()->tileAt(i);
        if (!candidate->isGroup && candidate->tag != autoUses) chosen = candidate;
    }
    ASSERT_TRUE(chosen.has_value());
    ASSERT_GT(chosen->delay, 0) << "the pill's test measured every outbound";
    QTableView* grid = proxiesPage()->grid();
    const QModelIndex cell = proxiesPage()->model()->indexOf(positionOf(chosen->tag));
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    ASSERT_TRUE(test::waitUntil([&] { return tile(chosen->tag) && tile(chosen->tag)->selected && tile("auto") && !tile("auto")->selected; }));
    ASSERT_TRUE(test::waitUntil([&] { return coreActiveTag() == chosen->tag; }));

    // Back home the card and the pill show the chosen outbound, still connected.
    QTest::mouseClick(proxiesPage()->findChild<QToolButton*>(QStringLiteral("back")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return homePage() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return card()->outbound().tag() == chosen->tag; }));
    EXPECT_EQ(delayPill()->shownText(), QString::number(chosen->delay) + QStringLiteral(" ms"));
    EXPECT_EQ(label(), QStringLiteral("Connected"));

    // A press disconnects: the card and the pill go, the button offers to connect again.
    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return connectionIs(ConnectionStatus::disconnected()); }));
    ASSERT_TRUE(test::waitUntil([&] { return label() == u"Tap to connect"; }));
    EXPECT_FALSE(card()->isVisible());
    EXPECT_FALSE(delayPill()->isVisible());
    EXPECT_TRUE(detachedErrors.isEmpty()) << detachedErrors.join(u'\n').toStdString();
}

TEST_F(FirstConnectionTest, AnotherVpnOpensTheSheetAndConnectAnywayConnects) {
    // A profile from the add sheet, with another VPN's interface up.
    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return top() && top()->objectName() == u"noActiveProfileDialog"; }));
    QTest::mouseClick(top()->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<AddProfileModal*>(top()) != nullptr; }));
    QTest::mouseClick(top()->findChild<QToolButton*>(QStringLiteral("add_from_file_button")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return top() == nullptr && homePage() && homePage()->profileTile() != nullptr; }));
    interfaces->set({{"wg0", {"10.66.0.1"}}});

    // The press is refused: the sheet opens, no alert, no error state.
    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* sheet = qobject_cast<ForeignVpnSheet*>(top());
        return sheet && !sheet->checking();
    })) << console.join(u'\n').toStdString();
    ASSERT_TRUE(consoleHas(QStringLiteral("foreign VPN interfaces: [wg0 (10.66.0.1)]")));
    EXPECT_FALSE(container().read(connectionNotifierProvider).hasError());
    EXPECT_EQ(top()->findChild<QLabel*>(QStringLiteral("foreignVpnFound"))->text(), QStringLiteral("Найдено: wg0 (10.66.0.1)"));

    // "Connect anyway" connects over the stand-in core although the interface is still there.
    QTest::mouseClick(top()->findChild<QPushButton*>(QStringLiteral("foreignVpnForce")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return connectionIs(ConnectionStatus::connected()); })) << console.join(u'\n').toStdString();
    EXPECT_EQ(top(), nullptr);
    EXPECT_TRUE(detachedErrors.isEmpty()) << detachedErrors.join(u'\n').toStdString();

    QTest::mouseClick(circle(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return connectionIs(ConnectionStatus::disconnected()); }));
}

}  // namespace
}  // namespace zarvo
