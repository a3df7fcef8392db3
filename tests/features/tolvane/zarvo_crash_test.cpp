#include "features/tolvane/crash/zarvo_crash.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
class ZarvoCrashTest : public ::testing::Test {
protected:
    void TearDown() override { ZarvoCrash::reset(); }
    QString read(const QString& name) {
        QFile f(home.file(name));
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        return QString::fromUtf8(f.readAll());
    }
    test::TempHome home;
};
}  // namespace

TEST_F(ZarvoCrashTest, NothingIsRecordedBeforeInstall) {
    ZarvoCrash::onZoneError(QStringLiteral("early"), QStringLiteral("#0"));
    ZarvoCrash::install(home.path());
    EXPECT_EQ(read(QStringLiteral("zarvo_crash.log")), QStringLiteral("<missing>"));
    EXPECT_FALSE(ZarvoCrash::pending().crash);
}

TEST_F(ZarvoCrashTest, ZoneErrorsAppendRecordsAndTheMarkerFollowsTheState) {
    ZarvoCrash::install(home.path());
    ZarvoCrash::onZoneError(QStringLiteral("StateError: bad"), QStringLiteral("#0 main"));
    static const QRegularExpression record(
        QStringLiteral("^\\n=== zone \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ===\\nStateError: bad\\n#0 main\\n$"));
    EXPECT_TRUE(record.match(read(QStringLiteral("zarvo_crash.log"))).hasMatch()) << read(QStringLiteral("zarvo_crash.log")).toStdString();

    ZarvoCrash::mark(QStringLiteral("connecting"));
    EXPECT_TRUE(read(QStringLiteral("zarvo_session.txt")).startsWith(QStringLiteral("connecting ")));
    const auto pending = ZarvoCrash::pending();
    EXPECT_TRUE(pending.crash);
    EXPECT_TRUE(pending.marker.startsWith(QStringLiteral("connecting ")));
    ZarvoCrash::mark(QString());
    EXPECT_EQ(read(QStringLiteral("zarvo_session.txt")), QStringLiteral("<missing>"));
}

TEST_F(ZarvoCrashTest, SizeCapKeepsTheNewestCharacters) {
    ZarvoCrash::install(home.path());
    const QString path = home.file(QStringLiteral("zarvo_crash.log"));
    // One record of known size: "\n=== zone <23 chars> ===\n" + error + "\n" + "\n".
    const int overhead = 1 + 9 + 23 + 5 + 1 + 1;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(ZarvoCrash::kSizeCap - overhead - 10, 'a'));
    }
    ZarvoCrash::record(QStringLiteral("zone"), QStringLiteral("0123456789"), QString());
    EXPECT_EQ(QFileInfo(path).size(), ZarvoCrash::kSizeCap);  // exactly at the cap: untouched
    ZarvoCrash::record(QStringLiteral("zone"), QStringLiteral("x"), QString());
    EXPECT_EQ(QFileInfo(path).size(), ZarvoCrash::kKeepCharacters);
    EXPECT_TRUE(read(QStringLiteral("zarvo_crash.log")).endsWith(QStringLiteral("===\nx\n\n")));
}
