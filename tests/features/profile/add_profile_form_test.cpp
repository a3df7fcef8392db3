// The add sheet's logic: the page holder, the manual form's override and reading a chosen file.

#include "features/profile/notifier/add_profile_page_notifier.h"

#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(AddProfileFormTest, TheSliderGivesWholeHoursAndNoneBelowOneHour) {
    struct Case {
        double slider;
        std::optional<qint64> sent;
    };
    for (const auto& c : {Case{0, {}}, Case{0.99, {}}, Case{1, 1}, Case{5.7, 5}, Case{24, 24}, Case{30, 30}, Case{96, 96}}) {
        EXPECT_EQ(manualUserOverride(QStringLiteral("n"), false, c.slider).updateInterval, c.sent) << c.slider;
    }
    // The name is trimmed; the hidden interval goes with a disabled automatic update.
    EXPECT_EQ(manualUserOverride(QStringLiteral("  My sub "), true, 30),
              (UserOverride{.version = 1, .name = QStringLiteral("My sub"), .isAutoUpdateDisable = true, .updateInterval = 30}));
}

TEST(AddProfileFormTest, AChosenFileMustBeUtf8Text) {
    test::TempHome home;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(home.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    EXPECT_EQ(readProfileTextFile(write(QStringLiteral("ok.txt"), "vless://a@b:1#N\xc3\xa9")), QStringLiteral("vless://a@b:1#Né"));
    const auto latin1 = readProfileTextFile(write(QStringLiteral("bad.txt"), "vless://a@b:1#N\xe9"));
    ASSERT_FALSE(latin1);
    EXPECT_EQ(latin1.error(), QStringLiteral("the file is not UTF-8 text"));
    EXPECT_FALSE(readProfileTextFile(home.file(QStringLiteral("missing.json"))));
}

}  // namespace
}  // namespace zarvo
