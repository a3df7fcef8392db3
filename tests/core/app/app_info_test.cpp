#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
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
    EXPECT_EQ(qHash(sample(Environment::dev)), qHash(dev));
    EXPECT_NE(prod, dev);
}

TEST(AppInfo, ReleaseFromBuildSetting) {
    EXPECT_EQ(readRelease(QString()), Release::general);
    EXPECT_EQ(readRelease(QStringLiteral("google-play")), Release::googlePlay);
    EXPECT_EQ(readRelease(QStringLiteral("googlePlay")), Release::general);
}

TEST(AppInfo, EnvironmentMustBeOverriddenAndFeedsAppInfo) {
    {
        state::Container c;
        EXPECT_THROW(c.read(environmentProvider), std::logic_error);
    }
    state::Container c({environmentProvider.overrideWithValue(Environment::dev)});
    bool done = false;
    AppInfoEntity info;
    auto body = [&]() -> QCoro::Task<> {
        auto reading = state::future(c, appInfoProvider);
        info = co_await reading;
        done = true;
    };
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

    QFile blocker(home.file(QStringLiteral("file")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_THROW(AppDirectories::create(PlatformFolders::under(home.file(QStringLiteral("file")))), std::runtime_error);
}
