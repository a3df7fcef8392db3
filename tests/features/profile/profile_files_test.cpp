#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_files.h"
#include "profile_test_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProfilePathResolverTest, NamesTheFolderAndTheFilesOfAProfile) {
    const ProfilePathResolver paths("/work/dir");
    EXPECT_EQ(paths.directory(), "/work/dir/configs");
    EXPECT_EQ(paths.file("6f1c").value(), "/work/dir/configs/6f1c.json");
    EXPECT_EQ(paths.tempFile("6f1c").value(), "/work/dir/configs/6f1c.tmp.json");
}

// An id comes from a database row that may have been changed: one that could name a file outside
// the folder gets no path at all.
TEST(ProfilePathResolverTest, AnIdThatIsNoPlainNameGetsNoPath) {
    const ProfilePathResolver paths("/work/dir");
    for (const QString& id : {QStringLiteral("../../.ssh/authorized_keys"), QStringLiteral("a/b"), QStringLiteral("/etc/passwd"),
                              QStringLiteral("a\\b"), QStringLiteral(".."), QStringLiteral("."), QString(),
                              QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        for (const auto& path : {paths.file(id), paths.tempFile(id)}) {
            ASSERT_FALSE(path.has_value()) << id.toStdString() << " gave " << path->toStdString();
            EXPECT_EQ(path.error(), QStringLiteral("invalid profile id [") + id + QLatin1Char(']'));
        }
    }
    EXPECT_TRUE(paths.file(QStringLiteral("3f2b8c1e-9d4a-4e7f-8a6b-1c2d3e4f5a6b")).has_value());
}

class ProfileFilesTest : public ::testing::Test {
protected:
    test::TempHome home;
    ProfileFiles files{ProfilePathResolver(home.file("support"))};
};

TEST_F(ProfileFilesTest, WritesReplaceWholeFilesAndLeaveNothingBeside) {
    ASSERT_TRUE(files.ensureDirectory());
    ASSERT_TRUE(files.ensureDirectory()) << "an existing folder is fine";
    ASSERT_TRUE(files.writeProfile("p", "first version, longer than the second"));
    ASSERT_TRUE(files.writeProfile("p", "second"));
    ASSERT_TRUE(files.writeTemp("p", "content that is replaced"));
    ASSERT_TRUE(files.writeTemp("p", "new content"));
    EXPECT_EQ(files.readProfile("p").value(), "second");
    EXPECT_EQ(contentOf(files.paths().tempFile("p").value()), "new content");
    EXPECT_EQ(QDir(files.paths().directory()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"p.json", "p.tmp.json"}));
}

TEST_F(ProfileFilesTest, RemovingAFileThatIsGoneSucceeds) {
    ASSERT_TRUE(files.ensureDirectory());
    ASSERT_TRUE(files.writeProfile("p", "x"));
    EXPECT_TRUE(files.removeProfile("p"));
    EXPECT_FALSE(QFile::exists(files.paths().file("p").value()));
    EXPECT_TRUE(files.removeProfile("p"));
    EXPECT_TRUE(files.removeTemp("p"));
    EXPECT_FALSE(files.readProfile("p"));
}

TEST_F(ProfileFilesTest, NamesThatLeaveTheFolderAreRefused) {
    ASSERT_TRUE(files.ensureDirectory());
    QFile outside(home.file("support/victim.json"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    for (const char* id : {"../victim", "a/b", "..", ".", ""}) {
        EXPECT_FALSE(files.removeProfile(id)) << id;
        EXPECT_FALSE(files.writeProfile(id, "x")) << id;
        EXPECT_FALSE(files.readProfile(id)) << id;
    }
    EXPECT_EQ(contentOf(home.file("support/victim.json")), "keep");
}

TEST_F(ProfileFilesTest, RowThatCannotBeStoredTakesItsFileAlong) {
    ASSERT_TRUE(files.ensureDirectory());
    ProfileDao dao(std::make_shared<db::Db>(home.file("db.sqlite")));
    const QDateTime now = QDateTime::currentDateTimeUtc();

    ASSERT_TRUE(files.writeProfile("ok", "{}"));
    ASSERT_TRUE(insertProfileRow(dao, files, test::remoteRow("ok", "Fine", true, now)));
    EXPECT_TRUE(QFile::exists(files.paths().file("ok").value()));

    ASSERT_TRUE(files.writeProfile("bad", "{}"));
    EXPECT_FALSE(insertProfileRow(dao, files, test::remoteRow("bad", "", true, now)));
    EXPECT_FALSE(QFile::exists(files.paths().file("bad").value()));
    EXPECT_EQ(dao.getById("bad").value(), std::nullopt);
    EXPECT_TRUE(dao.getById("ok").value()->active);
}

}  // namespace
