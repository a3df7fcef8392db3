/*
 * Exercises the record that describes the running app and the folders it keeps on disk. The first
 * tests fill the record with fixed values and compare its text forms, equality and hash, then one
 * obtains it through the state container, where the environment has to be supplied by an override.
 * The directory tests hand a temporary home to the folder code and look at what exists afterwards
 * and with which permission bits. Paths flow from PlatformFolders into AppDirectories, and
 * creation reports failure by throwing.
 */
#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zarvo;

namespace {
// The environment is the one field that varies, so two samples are equal or different by it alone.
AppInfoEntity sample(Environment env) {
    return AppInfoEntity{QStringLiteral("Zarvo"), QStringLiteral("1.2.3"), QStringLiteral("45"), Release::general,
                         QStringLiteral("linux"), QStringLiteral("Debian 12"), env};
}
}  // namespace

TEST(AppInfo, TextFormsInProdAndDev) {
    const AppInfoEntity prod = sample(Environment::prod);
    EXPECT_EQ(prod.userAgent(), QStringLiteral("Quarnel/1.2.3 (linux) like ClashMeta v2ray sing-box"));
    EXPECT_EQ(prod.presentVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(prod.toString(),
              QStringLiteral("AppInfoEntity(name: Zarvo, version: 1.2.3, buildNumber: 45, release: Release.general, "
                             "operatingSystem: linux, operatingSystemVersion: Debian 12, environment: Environment.prod)"));

    const AppInfoEntity dev = sample(Environment::dev);
    EXPECT_EQ(dev.presentVersion(), QStringLiteral("1.2.3 dev"));
    EXPECT_EQ(dev.format(), QStringLiteral("Zarvo v1.2.3 (45) [dev]\ngeneral release\nlinux [Debian 12]"));
    EXPECT_EQ(sample(Environment::dev), dev);
    // Each call to sample builds a separate object, so this compares by value. Equal records must
    // hash alike or a hash container would miss them.
    EXPECT_EQ(qHash(sample(Environment::dev)), qHash(dev));
    EXPECT_NE(prod, dev);
}

TEST(AppInfo, ReleaseFromBuildSetting) {
    // Matching is exact: an empty setting and the enum-style spelling both fall back to general
    // without an error.
    EXPECT_EQ(readRelease(QString()), Release::general);
    EXPECT_EQ(readRelease(QStringLiteral("google-play")), Release::googlePlay);
    EXPECT_EQ(readRelease(QStringLiteral("googlePlay")), Release::general);
}

TEST(AppInfo, EnvironmentMustBeOverriddenAndFeedsAppInfo) {
    {
        // With no override the read throws, so a forgotten environment shows up at once instead of
        // passing as some default.
        state::Container c;
        EXPECT_THROW(c.read(environmentProvider), std::logic_error);
    }
    state::Container c({environmentProvider.overrideWithValue(Environment::dev)});
    bool done = false;
    AppInfoEntity info;
    // The lambda needs a name because a coroutine reaches its captures through the closure object,
    // which must outlive the suspension at co_await.
    auto body = [&]() -> QCoro::Task<> {
        auto reading = state::future(c, appInfoProvider);
        info = co_await reading;
        done = true;
    };
    // A QCoro task starts running when called and goes on after the returned object is dropped, so
    // the done flag is how the test learns that info is filled in.
    body();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(info.environment, Environment::dev);
    EXPECT_EQ(info.version, QStringLiteral(ZARVO_VERSION));
}

TEST(AppDirectoriesTest, FirstStartCreatesTheSupportFolderAndABlockedOneFails) {
    test::TempHome home;
    const PlatformFolders folders = PlatformFolders::under(home.file(QStringLiteral("a/b")));
    const AppDirectories dirs = AppDirectories::create(folders);
    EXPECT_TRUE(QDir(dirs.baseDir).exists());
    EXPECT_EQ(dirs.baseDir, dirs.workingDir);
    EXPECT_EQ(AppDirectories::getDatabaseDirectory(folders), folders.library);
    EXPECT_TRUE(QDir(folders.library).exists());

    // A plain file where a parent folder is needed makes creation beneath it impossible, which
    // must surface as an exception.
    QFile blocker(home.file(QStringLiteral("file")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_THROW(AppDirectories::create(PlatformFolders::under(home.file(QStringLiteral("file")))), std::runtime_error);
}

namespace {
// lstat reports on a link itself, not its target. A failed call yields 07777, which matches none
// of the expected modes, so a missing path fails the check.
mode_t modeOf(const QString& path) {
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}
}  // namespace

// An earlier install left its folders and files open to others: the next start closes them,
// keeping the owner's own access, and leaves alone what links point to.
TEST(AppDirectoriesTest, FoldersAreTheUsersOnlyAndAnEarlierInstallIsClosedToOthers) {
    test::TempHome home;
    const PlatformFolders fresh = PlatformFolders::under(home.file(QStringLiteral("fresh")));
    const AppDirectories made = AppDirectories::create(fresh);
    EXPECT_EQ(modeOf(made.baseDir), 0700u);
    EXPECT_EQ(modeOf(AppDirectories::getDatabaseDirectory(fresh)), 0700u);

    const PlatformFolders old = PlatformFolders::under(home.file(QStringLiteral("old")));
    const QString support = old.applicationSupport;
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/configs")));
    ASSERT_TRUE(QDir().mkpath(old.library));
    const QString outside = home.file(QStringLiteral("shared.txt"));
    // The expected mode drops the group and other bits and keeps the owner's: 0755 becomes 0700,
    // so tool stays executable, and 0644 becomes 0600. The outside file must not change.
    const struct {
        QString path;
        mode_t before;
        mode_t after;
    } entries[] = {
        {support, 0755, 0700},
        {support + QStringLiteral("/configs"), 0775, 0700},
        {support + QStringLiteral("/configs/1.json"), 0644, 0600},
        {support + QStringLiteral("/box.log"), 0666, 0600},
        {support + QStringLiteral("/app.log"), 0600, 0600},
        {support + QStringLiteral("/tool"), 0755, 0700},
        {old.library, 0755, 0700},
        {old.library + QStringLiteral("/db.sqlite"), 0644, 0600},
        {outside, 0644, 0644},
    };
    // Folders exist already and the rest are created empty. The explicit chmod makes the starting
    // modes independent of the umask.
    for (const auto& e : entries) {
        if (!QFileInfo(e.path).isDir()) {
            QFile file(e.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(e.path).constData(), e.before), 0);
    }
    // A chmod that followed this link would turn shared.txt from 0644 into 0600.
    ASSERT_TRUE(QFile::link(outside, support + QStringLiteral("/link-out")));

    const AppDirectories dirs = AppDirectories::create(old);
    EXPECT_EQ(AppDirectories::getDatabaseDirectory(old), old.library);
    for (const auto& e : entries) EXPECT_EQ(modeOf(e.path), e.after) << e.path.toStdString();
    EXPECT_EQ(dirs.tempDir, old.temporary);
}
