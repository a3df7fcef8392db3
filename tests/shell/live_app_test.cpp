// The app view used the way a person uses it, with animations running: every route opened and
// left; the routing page's action button, its items and its general options toggled quickly; the
// section pages' dialogs and the pages' menus opened and closed; the theme and the language
// switched while pages are open (icons keep the page's text colour, arrows the reading
// direction); and the idle window, which wakes no animation and repaints nothing.

#include "core/directories/app_directories.h"
#include "core/exchange/recording_exchange.h"
#include "core/localization/locale_preferences.h"
#include "core/model/environment.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "core/theme/desktop_appearance.h"
#include "features/app/notifier/go_router_notifier.h"
#include "features/app/widget/app_view.h"
#include "features/app/widget/bottom_sheets_notifier.h"
#include "features/common/widget/pref_tile.h"
#include "features/connection/notifier/profile_connection.h"
#include "core/db/profile_entry.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/data/profile_data_source.h"
#include "features/route_rules/model/rules_list_model.h"
#include "features/route_rules/overview/routing_options_page.h"
#include "features/settings/widget/routing_sheets.h"
#include "features/tolvane/widget/edition_places.h"
#include "support/test_env.h"
#include "tavrikcore/route_rule/route_rule_codec.h"
#include "ui/notice_widgets.h"
#include "ui/overlay/overlay_layer.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/router/router.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widget/elided_label.h"
#include "utils/detached_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAnimationDriver>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Drives every animation of the process and counts what it does: how often it was started and how
// many frames it advanced.
class CountingAnimationDriver final : public QAnimationDriver {
public:
    CountingAnimationDriver() {
        _frame.setInterval(16);
        connect(&_frame, &QTimer::timeout, this, [this] {
            ++ticks;
            advance();
        });
        _clock.start();
    }
    qint64 elapsed() const override { return _clock.elapsed(); }

    int starts = 0;
    int ticks = 0;

protected:
    void start() override {
        ++starts;
        QAnimationDriver::start();
        _frame.start();
    }
    void stop() override {
        _frame.stop();
        QAnimationDriver::stop();
    }

private:
    QTimer _frame;
    QElapsedTimer _clock;
};

// Counts the paint events of every widget.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted << QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char('#') + watched->objectName();
        return false;
    }
};

// The colour of an icon's most opaque pixel (an invalid colour for an empty picture).
QColor inkOf(const QImage& image) {
    QColor best;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > alpha) {
                alpha = c.alpha();
                best = c;
            }
        }
    if (best.isValid()) best.setAlpha(255);
    return best;
}

QImage pictureOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->pixmap().toImage();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->icon().pixmap(button->iconSize()).toImage();
    return {};
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

// The plain texts of a text data file by their dotted keys (map entries included; texts with
// arguments, links or plural forms left out).
QHash<QString, QString> plainTexts(const QString& file) {
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly)) return {};
    QHash<QString, QString> out;
    const std::function<void(const QJsonObject&, const QString&)> walk = [&](const QJsonObject& object, const QString& at) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key();
            if (it->isString()) out.insert(key, it->toString());
            else if (it->isObject() && it->toObject().contains(QStringLiteral("@map"))) walk(it->toObject().value(QStringLiteral("@map")).toObject(), key);
            else if (it->isObject() && !it.key().startsWith(QLatin1Char('@'))) walk(it->toObject(), key);
        }
    };
    walk(QJsonDocument::fromJson(data.readAll()).object(), {});
    return out;
}

// The texts a person reads on `root`: labels, button texts, field labels and hints, and the rows
// of its lists.
QStringList shownTexts(QWidget* root) {
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) out << button->text();
        else if (auto* elided = qobject_cast<ui::ElidedLabel*>(w)) out << elided->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) out << edit->placeholderText();
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            for (int row = 0; row < std::min(view->model()->rowCount(), 50); ++row)
                out << view->model()->index(row, 0).data(Qt::DisplayRole).toString();
        }
    }
    out.removeAll(QString());
    return out;
}

class LiveAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Animations::setEnabled(true);
        driver.install();
        auto opened = PreferencesStore::open(home.file(QStringLiteral("preferences.json")));
        ASSERT_TRUE(opened.has_value());
        store = *opened;
        ASSERT_TRUE(store->set(QStringLiteral("intro_completed"), true));
        ASSERT_TRUE(store->set(LocalePreferences::kKey, QStringLiteral("en")));
        ASSERT_TRUE(store->set(ThemePreferences::kKey, QStringLiteral("light")));
        // The window's own dialogs, alerts and toasts, as the app binds them; file pickers answer
        // "cancelled".
        std::vector<state::Override> overrides = noticeWidgetOverrides();
        std::erase_if(overrides, [](const state::Override& o) { return o.provider == &filePickerServiceProvider; });
        overrides.push_back(filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker)));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(store));
        overrides.push_back(environmentProvider.overrideWithValue(Environment::dev));
        overrides.push_back(platformFoldersProvider.overrideWithValue(PlatformFolders::under(home.subdir(QStringLiteral("folders")))));
        // As the start-up binds them: the features' sheets, the profiles' reconnector and the
        // edition's parts of the pages.
        overrides.push_back(appSheetsOverride());
        overrides.push_back(profileReconnectorOverride());
        for (const auto& o : editionOverrides()) overrides.push_back(o);
        container = std::make_unique<state::Container>(std::move(overrides));
        ASSERT_TRUE(test::waitUntil([&] { return container->read(translationsProvider).hasValue(); }));
        App::Options options;
        options.onResumed = [](state::Container&) {};
        app = std::make_unique<App>(*container, options);
        app->resize(ui::sizes::windowDefault);
        app->show();
        ASSERT_TRUE(test::waitUntil([&] { return router()->currentRouteName() == u"home"; }));
        settle();
    }
    void TearDown() override {
        app.reset();
        test::drainEvents();
        container.reset();
        test::drainEvents();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        driver.uninstall();
    }

    ui::Router* router() const { return app->router(); }
    ui::OverlayLayer* layer() const { return app->overlayLayer(); }
    // Until every animation has ended, the driver stopped for 80 ms on end (a page that keeps one
    // running gets a few seconds): a change reaches the view and an animation the driver a turn or
    // two of the event loop later, and an animation may start another when it ends.
    void settle() {
        QElapsedTimer quiet;
        quiet.start();
        test::waitUntil([&] {
            if (driver.isRunning()) quiet.restart();
            return quiet.elapsed() >= 80;
        }, std::chrono::seconds(5));
        test::drainEvents();
    }
    void go(const QString& location) {
        router()->go(location);
        settle();
    }
    // Closes every dialog and sheet, the top one first.
    void closeOverlays() {
        for (int i = 0; i < 8 && !layer()->panels().empty(); ++i) {
            layer()->dismissTop();
            settle();
        }
        EXPECT_TRUE(layer()->panels().empty()) << router()->location().toStdString();
    }
    // Opens a button's menu and closes it again once shown.
    void openAndCloseMenu(QToolButton* button) {
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(50, button, [shown] {
            if (auto* popup = QApplication::activePopupWidget()) {
                *shown = true;
                popup->close();
            }
        });
        button->showMenu();
        test::waitUntil([&] { return *shown; }, std::chrono::milliseconds(500));
        settle();
        EXPECT_TRUE(*shown) << button->objectName().toStdString();
    }
    // The icons on the shown page: every drawn picture is the one last asked for, and the page's
    // bar icons and tile icons are in the page's text colour, arrows pointing the way it reads.
    void expectIconsFollow(const std::string& when) {
        QWidget* page = router()->currentPage();
        ASSERT_NE(page, nullptr) << when;
        const QColor text = page->palette().color(QPalette::WindowText);
        const bool rtl = page->isRightToLeft();
        int seen = 0;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page) || !w->property("iconName").isValid()) continue;
            const QString name = w->property("iconName").toString();
            const QColor colour = w->property("iconColor").value<QColor>();
            if (name.isEmpty()) continue;
            ++seen;
            const std::string what = when + " " + w->objectName().toStdString() + " " + name.toStdString();
            const QColor drawn = inkOf(pictureOf(w));
            if (drawn.isValid()) {
                EXPECT_TRUE(near(drawn, colour)) << what << ": drawn " << drawn.name().toStdString() << " for " << colour.name().toStdString();
            }
            const bool barIcon = w->objectName() == u"back" || w->objectName() == u"more";
            const bool tileIcon = w->parentWidget() && w->parentWidget()->inherits("zarvo::PrefTile") && qobject_cast<QLabel*>(w);
            if (barIcon || tileIcon) {
                EXPECT_TRUE(near(colour, text)) << what << ": " << colour.name().toStdString() << " on text " << text.name().toStdString();
            }
            if (w->objectName() == u"back") {
                EXPECT_EQ(name, rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back")) << what;
                // The picture itself points that way.
                const QImage expected = ui::Icons::icon(name, colour, 24).pixmap(24, 24).toImage();
                EXPECT_EQ(pictureOf(w).convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32)) << what;
            }
        }
        EXPECT_GT(seen, 0) << when << ": no icon on " << page->objectName().toStdString();
    }

    test::TempHome home;
    CountingAnimationDriver driver;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<state::Container> container;
    std::unique_ptr<App> app;
};

// Every route of the tree, opened and left by its back button (or the router where it has none).
TEST_F(LiveAppTest, EveryRouteOpensAndIsLeftWithAnimationsRunning) {
    const RoutingConfig config = container->read(goRouterNotiferProvider)->config();
    std::vector<RouteDef> routes = config.topLevel;
    for (const auto& branch : config.branches) routes.insert(routes.end(), branch.routes.begin(), branch.routes.end());
    const QHash<QString, QString> params{{QStringLiteral("id"), QStringLiteral("1")},
                                         {QStringLiteral("orderId"), QStringLiteral("new")},
                                         {QStringLiteral("ruleEnum"), QStringLiteral("domain")}};
    ASSERT_GT(routes.size(), 10u);
    int opened = 0;
    for (const RouteDef& route : routes) {
        if (route.page.isEmpty() || route.name == u"intro") continue;
        const QString location = fillPath(route.path, params);
        // Every other page is left while its entrance still runs.
        router()->go(location);
        if (opened % 2 == 0) settle();
        else QTest::qWait(20);
        QWidget* page = router()->currentPage();
        ASSERT_NE(page, nullptr) << location.toStdString();
        ++opened;
        auto* back = page->findChild<QToolButton*>(QStringLiteral("back"));
        if (back && back->isVisible()) {
            back->click();
            settle();
            EXPECT_NE(router()->location(), location) << "back from " << location.toStdString();
        } else if (!router()->pop()) {
            go(QStringLiteral("/home"));
        }
        settle();
        closeOverlays();
    }
    EXPECT_GT(opened, 10);
}

// The routing page's action button: opened and closed (also mid-way), each item run, the general
// options toggled quickly; the section pages' dialogs and the bar menus opened and closed.
TEST_F(LiveAppTest, ActionButtonMenusDialogsAndSheetsOpenAndCloseWithAnimationsRunning) {
    go(QStringLiteral("/settings/routing-options"));
    auto* routing = qobject_cast<RoutingOptionsPage*>(router()->currentPage());
    ASSERT_NE(routing, nullptr);
    ExpandableFab* fab = routing->fab();
    // Opened and closed again before it settles, several times.
    for (int i = 0; i < 6; ++i) {
        fab->mainButton()->click();
        QTest::qWait(30);
    }
    fab->mainButton()->click();
    settle();
    EXPECT_TRUE(fab->isOpen());
    EXPECT_DOUBLE_EQ(fab->value(), 1.0);
    fab->close();
    settle();
    EXPECT_DOUBLE_EQ(fab->value(), 0.0);

    // Each item, from the open menu: it leads somewhere (a page or a sheet), and back.
    for (int i = 0; fab->itemButton(i); ++i) {
        go(QStringLiteral("/settings/routing-options"));
        routing = qobject_cast<RoutingOptionsPage*>(router()->currentPage());
        ASSERT_NE(routing, nullptr);
        fab = routing->fab();
        fab->mainButton()->click();
        settle();
        ASSERT_TRUE(fab->isOpen());
        fab->itemButton(i)->click();
        settle();
        EXPECT_TRUE(router()->location() != u"/settings/routing-options" || !layer()->panels().empty()) << "item " << i;
        closeOverlays();
        if (router()->location() != u"/settings/routing-options") router()->pop();
        settle();
    }

    // The general options, toggled ten times quickly, end where an even number of toggles leaves them.
    go(QStringLiteral("/settings/routing-options"));
    routing = qobject_cast<RoutingOptionsPage*>(router()->currentPage());
    ASSERT_NE(routing, nullptr);
    const bool shown = routing->generalSection()->isVisible();
    for (int i = 0; i < 10; ++i) {
        routing->generalTab()->click();
        QTest::qWait(i % 3 == 0 ? 5 : 60);
    }
    settle();
    EXPECT_EQ(routing->generalSection()->isVisible(), shown);
    if (shown) {
        EXPECT_EQ(routing->generalSection()->maximumHeight(), QWIDGETSIZE_MAX);
    }

    // The section pages: each tile's dialog opened and closed; every bar menu opened and closed.
    // The tiles are looked up afresh for each one, as a tile may lead to a page of its own.
    const auto tilesOf = [](QWidget* page) {
        QList<QAbstractButton*> tiles;
        for (QAbstractButton* tile : page->findChildren<QAbstractButton*>())
            if (tile->inherits("zarvo::PrefTile") && tile->isVisible() && tile->isEnabled()) tiles << tile;
        return tiles;
    };
    int dialogs = 0;
    for (const char* place : {"/settings", "/settings/general", "/settings/routing-options", "/settings/dns-options",
                              "/settings/inbound-options", "/settings/tls-tricks", "/settings/chain-options",
                              "/settings/routing-options/per-app-proxy", "/settings/logs", "/home/proxies", "/profiles"}) {
        const QString location = QString::fromLatin1(place);
        go(location);
        QWidget* page = router()->currentPage();
        ASSERT_NE(page, nullptr) << place;
        for (QToolButton* button : page->findChildren<QToolButton*>())
            if (button->menu() && button->isVisible()) openAndCloseMenu(button);
        const qsizetype count = tilesOf(page).size();
        for (qsizetype i = 0; i < count; ++i) {
            if (router()->location() != location) go(location);
            const QList<QAbstractButton*> tiles = tilesOf(router()->currentPage());
            if (i >= tiles.size()) break;
            tiles[i]->click();
            settle();
            if (!layer()->panels().empty()) ++dialogs;
            closeOverlays();
        }
    }
    EXPECT_GT(dialogs, 10);

    // The sheets, opened over a page and dismissed.
    go(QStringLiteral("/settings/routing-options"));
    auto sheets = container->read(bottomSheetsNotifierProvider);
    const std::vector<std::function<QCoro::Task<>()>> openers{
        [&] { return sheets->showAddProfile(); }, [&] { return sheets->showPredefinedRules(); },
        [&] { return sheets->showAutoAppsSelection(AppProxyMode::include); },
        [&] { return sheets->showAutoAppsSelection(AppProxyMode::exclude); }};
    for (std::size_t i = 0; i < openers.size(); ++i) {
        startDetached(openers[i]());
        settle();
        EXPECT_FALSE(layer()->panels().empty()) << "sheet " << i;
        closeOverlays();
    }
}

// "Predefined rules" from the routing page's action button: a tap on an entry adds its rule, which
// the page lists and the rule file holds.
TEST_F(LiveAppTest, APredefinedRuleTappedInItsSheetIsListedAndWritten) {
    go(QStringLiteral("/settings/routing-options"));
    const QStringList names{QStringLiteral("Bypass LAN"), QStringLiteral("Block ads")};
    for (const QString& name : names) {
        auto* routing = qobject_cast<RoutingOptionsPage*>(router()->currentPage());
        ASSERT_NE(routing, nullptr);
        PredefinedRulesModal* sheet = nullptr;
        for (int i = 0; !sheet && routing->fab()->itemButton(i); ++i) {
            routing->fab()->mainButton()->click();
            settle();
            routing->fab()->itemButton(i)->click();
            settle();
            sheet = qobject_cast<PredefinedRulesModal*>(layer()->top());
            if (!sheet) {
                closeOverlays();
                if (router()->location() != u"/settings/routing-options") go(QStringLiteral("/settings/routing-options"));
                routing = qobject_cast<RoutingOptionsPage*>(router()->currentPage());
                ASSERT_NE(routing, nullptr);
            }
        }
        ASSERT_NE(sheet, nullptr) << "no item opens the predefined rules";
        QPushButton* entry = nullptr;
        for (QPushButton* button : sheet->entries())
            if (button->text().contains(name)) entry = button;
        ASSERT_NE(entry, nullptr) << name.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton);
        settle();
        EXPECT_TRUE(layer()->panels().empty()) << "the sheet closes";
        ASSERT_EQ(router()->currentPage(), routing);
        QStringList listed;
        for (const config::Rule& rule : routing->model()->rules()) listed << QString::fromStdString(rule.name());
        EXPECT_TRUE(listed.contains(name)) << listed.join(u", ").toStdString();
    }
    const std::optional<QString> path = container->notifier(rulesNotifierProvider)->file();
    ASSERT_TRUE(path.has_value());
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto stored = route_rule_codec::fromBuffer(file.readAll());
    ASSERT_TRUE(stored.has_value());
    QStringList written;
    for (const config::Rule& rule : stored->rules()) written << QString::fromStdString(rule.name());
    EXPECT_EQ(written, names);
}

// Theme and language switched while pages are open: the open page and the pages under it follow.
TEST_F(LiveAppTest, ThemeAndLanguageSwitchedWhilePagesAreOpen) {
    go(QStringLiteral("/settings"));
    go(QStringLiteral("/settings/general"));
    auto theme = container->notifier(themePreferencesProvider);
    auto locale = container->notifier(localePreferencesProvider);
    expectIconsFollow("at start");
    for (AppThemeMode mode : {AppThemeMode::dark, AppThemeMode::black, AppThemeMode::system, AppThemeMode::light}) {
        theme->changeThemeMode(mode);
        settle();
        expectIconsFollow(appThemeModeName(mode).toStdString());
    }
    // "system" follows the desktop (light here), not the dark palette the app had just set; a
    // theme event from a desktop that did not change restyles nothing.
    theme->changeThemeMode(AppThemeMode::dark);
    settle();
    theme->changeThemeMode(AppThemeMode::system);
    settle();
    EXPECT_FALSE(DesktopAppearance::dark());
    EXPECT_FALSE(app->scheme().dark);
    const int starts = driver.starts;
    QEvent themeChanged(QEvent::ThemeChange);
    QApplication::sendEvent(app.get(), &themeChanged);
    settle();
    EXPECT_EQ(driver.starts, starts);
    EXPECT_FALSE(app->scheme().dark);

    theme->changeThemeMode(AppThemeMode::dark);
    settle();
    for (AppLocale language : {AppLocale::fa, AppLocale::ar, AppLocale::zhCn, AppLocale::ru, AppLocale::en}) {
        locale->changeLocale(language);
        settle();
        const bool rtl = language == AppLocale::fa || language == AppLocale::ar;
        EXPECT_EQ(router()->currentPage()->isRightToLeft(), rtl) << appLocaleName(language).toStdString();
        expectIconsFollow(appLocaleName(language).toStdString());
        // The page under it follows too.
        auto* back = router()->currentPage()->findChild<QToolButton*>(QStringLiteral("back"));
        ASSERT_NE(back, nullptr);
        back->click();
        settle();
        expectIconsFollow("under, " + appLocaleName(language).toStdString());
        go(QStringLiteral("/settings/general"));
    }
    // A page made in the new language and theme is right from the start.
    locale->changeLocale(AppLocale::fa);
    go(QStringLiteral("/settings/routing-options"));
    expectIconsFollow("fresh page");

    // A text field open in a dialog while the theme turns dark takes the dark field colours.
    locale->changeLocale(AppLocale::en);
    theme->changeThemeMode(AppThemeMode::light);
    go(QStringLiteral("/settings/dns-options"));
    QLineEdit* field = nullptr;
    for (qsizetype i = 0; !field; ++i) {
        QList<QAbstractButton*> tiles;
        for (QAbstractButton* tile : router()->currentPage()->findChildren<QAbstractButton*>())
            if (tile->inherits("zarvo::PrefTile") && tile->isVisible() && tile->isEnabled()) tiles << tile;
        ASSERT_LT(i, tiles.size()) << "no tile opens a text field";
        tiles[i]->click();
        settle();
        for (QLineEdit* edit : layer()->findChildren<QLineEdit*>())
            if (edit->isVisible()) field = edit;
        if (!field) closeOverlays();
    }
    EXPECT_GT(field->palette().color(QPalette::Base).lightness(), 128);
    theme->changeThemeMode(AppThemeMode::dark);
    settle();
    EXPECT_LT(field->palette().color(QPalette::Base).lightness(), 128);
    EXPECT_GT(field->palette().color(QPalette::Text).lightness(), 128);
    closeOverlays();

    // Every page of the tree, opened in English and switched to Russian while it is shown: no
    // text stays English where Russian has its own (a profile's details with its name field and
    // configuration editor included).
    auto row = db::ProfileEntriesCompanion::insert(QStringLiteral("1"), ProfileType::local, true, QStringLiteral("Work"),
                                                   QDateTime::currentDateTime());
    ASSERT_TRUE(container->read(profileDataSourceProvider)->insert(row).has_value());
    const auto profileFile = container->read(profilePathResolverProvider).file(QStringLiteral("1"));
    ASSERT_TRUE(profileFile.has_value());
    QDir().mkpath(QFileInfo(*profileFile).path());
    QFile config(*profileFile);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})");
    config.close();
    const QHash<QString, QString> english = plainTexts(QStringLiteral(":/i18n/en.json"));
    const QHash<QString, QString> russian = plainTexts(QStringLiteral(":/i18n/ru.json"));
    ASSERT_FALSE(english.isEmpty());
    QSet<QString> oldTexts;
    for (auto it = english.begin(); it != english.end(); ++it)
        if (russian.contains(it.key()) && russian.value(it.key()) != it.value()) oldTexts.insert(it.value());
    ASSERT_TRUE(oldTexts.contains(QStringLiteral("Name")));
    // With a profile the profiles branch and its details page are in the tree.
    const auto hasDetails = [&] {
        for (const auto& branch : container->read(goRouterNotiferProvider)->config().branches)
            for (const RouteDef& route : branch.routes)
                if (route.name == u"profileDetails") return true;
        return false;
    };
    ASSERT_TRUE(test::waitUntil(hasDetails));
    const RoutingConfig tree = container->read(goRouterNotiferProvider)->config();
    std::vector<RouteDef> routes = tree.topLevel;
    for (const auto& branch : tree.branches) routes.insert(routes.end(), branch.routes.begin(), branch.routes.end());
    const QHash<QString, QString> params{{QStringLiteral("id"), QStringLiteral("1")},
                                         {QStringLiteral("orderId"), QStringLiteral("new")},
                                         {QStringLiteral("ruleEnum"), QStringLiteral("domain")}};
    QStringList stale;
    int walked = 0;
    bool sawNameField = false;
    for (const RouteDef& route : routes) {
        if (route.page.isEmpty() || route.name == u"intro") continue;
        locale->changeLocale(AppLocale::en);
        go(fillPath(route.path, params));
        QWidget* page = router()->currentPage();
        ASSERT_NE(page, nullptr) << route.path.toStdString();
        ++walked;
        locale->changeLocale(AppLocale::ru);
        settle();
        if (route.name == u"profileDetails") {
            test::waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("name")) != nullptr; }, std::chrono::seconds(20));
            sawNameField = page->findChild<QWidget*>(QStringLiteral("name")) != nullptr;
            EXPECT_TRUE(sawNameField) << shownTexts(page).join(u" | ").toStdString();
        }
        for (const QString& text : shownTexts(page)) {
            // A new rule's name is its data, given when the rule was made.
            if (route.name == u"rule" && text == u"Rule") continue;
            if (oldTexts.contains(text.trimmed())) stale << route.name + QStringLiteral(": ") + text;
        }
        closeOverlays();
    }
    locale->changeLocale(AppLocale::en);
    settle();
    EXPECT_GT(walked, 10);
    EXPECT_TRUE(sawNameField) << "the profile's details were shown";
    EXPECT_TRUE(stale.isEmpty()) << stale.join(u"; ").toStdString();
}

// Nothing happening: no animation runs and nothing is repainted, in every theme mode.
TEST_F(LiveAppTest, AnIdleWindowWakesNoAnimationAndRepaintsNothing) {
    auto theme = container->notifier(themePreferencesProvider);
    for (const QString& location : {QStringLiteral("/home"), QStringLiteral("/settings")}) {
        go(location);
        for (AppThemeMode mode : kAppThemeModes) {
            theme->changeThemeMode(mode);
            settle();
            test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
            ASSERT_FALSE(driver.isRunning()) << location.toStdString() << " " << appThemeModeName(mode).toStdString();
            const int starts = driver.starts;
            const int ticks = driver.ticks;
            PaintCounter paints;
            test::waitUntil([] { return false; }, std::chrono::milliseconds(1500));
            EXPECT_EQ(driver.starts, starts) << location.toStdString() << " " << appThemeModeName(mode).toStdString();
            EXPECT_EQ(driver.ticks, ticks) << location.toStdString() << " " << appThemeModeName(mode).toStdString();
            EXPECT_TRUE(paints.painted.isEmpty())
                << location.toStdString() << " " << appThemeModeName(mode).toStdString() << ": " << paints.painted.join(u", ").toStdString();
        }
    }
}

}  // namespace
}  // namespace zarvo
