#include "utils/uri_utils.h"

#include "core/logger/logger.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zarvo {
namespace {

class RecordingPrinter final : public log::Printer {
public:
    void onLog(const log::LogRecord& record) override { lines << record.toString(); }
    QStringList lines;
};

class FakeUriPlatform final : public UriPlatform {
public:
    bool canLaunch(const QUrl& uri) override {
        if (throwing) throw std::runtime_error("handler crashed");
        return launchable;
    }
    bool launch(const QUrl& uri) override {
        launched << uri;
        return true;
    }
    QString shareFile(const QString& path) override {
        shared << path;
        return shareResult;
    }
    bool launchable = true;
    bool throwing = false;
    QString shareResult = QStringLiteral("success");
    QList<QUrl> launched;
    QStringList shared;
};

class UriUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::LogRoot::setPrinter(printer);
        log::LogRoot::setLevel(log::Level::All);
        UriUtils::setPlatform(platform);
    }
    void TearDown() override {
        UriUtils::setPlatform(nullptr);
        log::LogRoot::setPrinter(nullptr);
    }
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::shared_ptr<FakeUriPlatform> platform = std::make_shared<FakeUriPlatform>();
};

TEST_F(UriUtilsTest, LaunchesWhatCanBeOpenedAndLogsWithoutSecrets) {
    const QUrl uri(QStringLiteral("https://user:pw@example.com/sub?token=abc"));
    EXPECT_TRUE(QCoro::waitFor(UriUtils::tryLaunch(uri)));
    EXPECT_EQ(platform->launched, QList<QUrl>{uri});

    platform->launchable = false;
    EXPECT_FALSE(QCoro::waitFor(UriUtils::tryLaunch(uri)));

    platform->throwing = true;
    EXPECT_FALSE(QCoro::waitFor(UriUtils::tryLaunch(uri)));

    const QString shown = QStringLiteral("[https://***@example.com/sub?token=***]");
    EXPECT_EQ(printer->lines, (QStringList{QStringLiteral("[D] UriUtils: launching ") + shown,
                                           QStringLiteral("[D] UriUtils: launching ") + shown,
                                           QStringLiteral("[W] UriUtils: can't launch ") + shown,
                                           QStringLiteral("[D] UriUtils: launching ") + shown,
                                           QStringLiteral("[W] UriUtils: error launching ") + shown}));
    for (const auto& line : printer->lines) EXPECT_FALSE(line.contains(QStringLiteral("pw"))) << line.toStdString();
}

TEST_F(UriUtilsTest, SharesTheFileAtTheUriPath) {
    EXPECT_TRUE(QCoro::waitFor(UriUtils::tryShareOrLaunchFile(QUrl::fromLocalFile(QStringLiteral("/tmp/a b.json")))));
    EXPECT_EQ(platform->shared, QStringList{QStringLiteral("/tmp/a b.json")});
    EXPECT_TRUE(printer->lines.contains(QStringLiteral("[D] UriUtils: share result: success")));

    platform->shareResult = QStringLiteral("dismissed");
    EXPECT_FALSE(QCoro::waitFor(UriUtils::tryShareFile(QUrl::fromLocalFile(QStringLiteral("/tmp/x.json")))));
}

TEST(RedactForLogTest, MasksUserInformationAndQueryValues) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("https://example.com/sub"), QStringLiteral("https://example.com/sub")},
        {QStringLiteral("https://u:p%40ss@example.com:8443/sub?token=abc&flag#Name"),
         QStringLiteral("https://***@example.com:8443/sub?token=***&***#Name")},
        {QStringLiteral("https://example.com/sub?"), QStringLiteral("https://example.com/sub?")},
        {QStringLiteral("tavrik://import/https://user:pw@example.com/s?k=v"),
         QStringLiteral("tavrik://import/https://***@example.com/***?k=***")},
        {QStringLiteral("file:///home/me/profile.json"), QStringLiteral("file:///home/***/profile.json")},
        {QStringLiteral("https://mirror.example/zarvo/Ab-12_xY"), QStringLiteral("https://mirror.example/zarvo/***")},
        {QStringLiteral("https://mirror.example/base/zarvo/Ab12/crash?x=1"),
         QStringLiteral("https://mirror.example/***/zarvo/***?x=***")},
        {QStringLiteral("trojan://pw@h.example:443#Name"), QStringLiteral("trojan://***")},
        {QStringLiteral("not a url"), QStringLiteral("***")},
        {QString(), QStringLiteral("***")},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(UriUtils::redactForLog(input), expected) << input.toStdString();
}

}  // namespace
}  // namespace zarvo
