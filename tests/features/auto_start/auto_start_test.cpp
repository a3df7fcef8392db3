// Start at login for real: the desktop entry in a temporary XDG_CONFIG_HOME, the refresh that
// notices a change made behind the app's back, and the quoting of the Exec line.

#include "core/app_info/app_info.h"
#include "features/auto_start/data/xdg_auto_start.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/profile/subscription_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace zarvo::test {
namespace {

using namespace std::chrono_literals;

class AutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = qgetenv("XDG_CONFIG_HOME");
        _hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        AppInfoEntity info;
        info.name = QStringLiteral("Zarvo");
        container = std::make_unique<state::Container>(std::vector<state::Override>{appInfoProvider.overrideWithValue(info)},
                                                       &scheduler);
        ASSERT_TRUE(awaitTask(state::future(*container, appInfoProvider)).has_value());
        view = container->listen(autoStartNotifierProvider, [](const auto&, const auto&) {});
        const auto first = awaitTask(state::future(*container, autoStartNotifierProvider));
        ASSERT_TRUE(first.has_value());
    }
    void TearDown() override {
        view.close();
        container.reset();
        if (_hadPrevious)
            qputenv("XDG_CONFIG_HOME", _previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    std::optional<bool> value() {
        const auto v = container->read(autoStartNotifierProvider);
        return v.isData() ? std::optional<bool>(v.requireValue()) : std::nullopt;
    }
    QString entryPath() const { return home.file(QStringLiteral("autostart/zarvo.desktop")); }

    TempHome home;
    state::ManualScheduler scheduler;
    std::unique_ptr<state::Container> container;
    state::Subscription view;

private:
    QByteArray _previous;
    bool _hadPrevious = false;
};

TEST_F(AutoStartTest, EnableWritesTheEntryWithTheProgramAndDisableRemovesIt) {
    EXPECT_EQ(value(), false);
    container->notifier(autoStartNotifierProvider)->enable();
    EXPECT_EQ(value(), true);
    QFile entry(entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + desktopExecArgument(QCoreApplication::applicationFilePath()) +
                              QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    entry.close();

    container->notifier(autoStartNotifierProvider)->disable();
    EXPECT_EQ(value(), false);
    EXPECT_FALSE(QFile::exists(entryPath()));
}

TEST_F(AutoStartTest, AChangeBehindTheAppsBackShowsAtTheNextTick) {
    container->notifier(autoStartNotifierProvider)->enable();
    ASSERT_TRUE(QFile::remove(entryPath()));
    scheduler.advance(899s);
    EXPECT_EQ(value(), true);
    scheduler.advance(1s);
    EXPECT_EQ(value(), false);

    // Switched on from outside (the system's own settings write the entry), then marked hidden.
    ASSERT_TRUE(XdgAutoStart(home.file(QStringLiteral("autostart")), QStringLiteral("zarvo.desktop"), QStringLiteral("Zarvo"),
                             {QStringLiteral("/usr/bin/zarvo")})
                    .enable()
                    .has_value());
    scheduler.advance(900s);
    EXPECT_EQ(value(), true);
    {
        QFile entry(entryPath());
        ASSERT_TRUE(entry.open(QIODevice::Append));
        entry.write("Hidden=true\n");
    }
    scheduler.advance(900s);
    EXPECT_EQ(value(), false);
}

TEST_F(AutoStartTest, AFolderThatCannotBeMadeLeavesTheValue) {
    QFile blocker(home.file(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    container->notifier(autoStartNotifierProvider)->enable();
    EXPECT_EQ(value(), false);
}

TEST(DesktopExecArgument, QuotesAndEscapesWhatTheEntryFormatReserves) {
    const std::vector<std::pair<QString, QString>> table{
        {QStringLiteral("/usr/bin/zarvo"), QStringLiteral("/usr/bin/zarvo")},
        {QStringLiteral("/opt/My Apps/zarvo"), QStringLiteral("\"/opt/My Apps/zarvo\"")},
        {QStringLiteral("/a/$HOME`x`\\\"q\""), QStringLiteral("\"/a/\\$HOME\\`x\\`\\\\\\\"q\\\"\"")},
        {QStringLiteral("/a/100%"), QStringLiteral("/a/100%%")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto& [argument, written] : table) EXPECT_EQ(desktopExecArgument(argument), written) << argument.toStdString();
}

}  // namespace
}  // namespace zarvo::test
