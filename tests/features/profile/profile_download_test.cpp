// The parser's downloads against a loopback server: response and content headers, the expansion
// of lines that are subscription addresses, cancellation and failed downloads.

#include "features/profile/data/profile_parser.h"
#include "features/profile/data/remote_lines_expander.h"

#include "core/http_client/dio_http_client.h"
#include "features/profile/subscription_server.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Json = nlohmann::ordered_json;
using test::awaitTask;

// Every test gets its own home folder and server, so files and request counts do not carry over
// from one test to the next.
class ProfileDownloadTest : public ::testing::Test {
protected:
    std::shared_ptr<DioHttpClient> client(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // The last argument stands in for a wait: it gets a duration and returns at once, so no
        // test spends that time.
        return std::make_shared<DioHttpClient>(limit, QStringLiteral("Quarnel/1.0.0 (linux) like ClashMeta v2ray sing-box"),
                                               [](std::chrono::milliseconds, CancelToken) -> QCoro::Task<> { co_return; });
    }
    ProfileParser parser(bool preferXray = false, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // The preference is handed over as a callable. The flag is captured by value, because the
        // parser outlives this call's parameter.
        return ProfileParser({.client = client(limit), .preferXrayCore = [preferXray] { return preferXray; }});
    }
    QString temp() const { return home.file(QStringLiteral("id.tmp.json")); }
    // A file that cannot be opened reads as empty, so this cannot tell a missing file from an
    // empty one. The test that needs the difference asks QFile::exists.
    QByteArray tempContent() const {
        QFile f(temp());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before the expander
    // opens it. A failed assertion leaves only this helper, not the calling test.
    void writeTemp(const QByteArray& bytes) {
        QFile f(temp());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Files left beside the temporary file (the parts of the expansion).
    QStringList leftovers() const {
        // Only files directly in the home folder are listed. The temporary file is taken out by
        // name, so it must match the one in temp().
        QStringList names = QDir(home.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("id.tmp.json"));
        return names;
    }

    test::TempHome home;
    test::SubscriptionServer server;
};

TEST_F(ProfileDownloadTest, AddRemoteReadsEveryHeaderFromTheResponseAndTheContent) {
    // The fixture has header lines of its own, so this shows which side wins: a header of the
    // response goes before the same one in the content. The title also goes before the file name
    // in Content-Disposition.
    server.serve("/sub", test::fixture(QStringLiteral("links_with_headers.txt")),
                 {{"Profile-Title", "base64:" + QByteArrayLiteral("Response Title").toBase64().toStdString()},
                  {"Content-Disposition", "attachment; filename=\"europe.yaml\""},
                  {"Subscription-Userinfo", "upload=10; download=20; total=1000; expire=1893456000"},
                  {"Profile-Update-Interval", "24"},
                  {"Enable-Warp", "true"},
                  {"X-Other", "ignored"}});
    auto p = parser();
    auto row = awaitTask(p.addRemote(std::nullopt, QStringLiteral("id"), temp(), server.url(QStringLiteral("/sub")), std::nullopt));
    // There are two layers to check: the outer optional is empty when no answer came, and the
    // inner result holds either the row or a failure.
    ASSERT_TRUE(row && row->has_value()) << (row ? row->error().toString().toStdString() : "no answer");
    const auto& r = **row;
    EXPECT_EQ(r.id.value(), QStringLiteral("id"));
    EXPECT_TRUE(r.active.value());
    EXPECT_EQ(r.name.value(), QStringLiteral("Response Title"));
    EXPECT_EQ(r.url.value(), server.url(QStringLiteral("/sub")));
    EXPECT_EQ(r.updateInterval.value(), db::Duration(std::chrono::hours(24)));
    EXPECT_EQ(r.upload.value(), 10);
    EXPECT_EQ(r.total.value(), 1000);
    // The pages come from the content, since the response does not name them.
    EXPECT_EQ(r.supportUrl.value(), QStringLiteral("https://support.example.net/help"));
    EXPECT_EQ(r.webPageUrl.value(), QStringLiteral("https://panel.example.net/user"));
    const Json headers = Json::parse(r.populatedHeaders.value()->toStdString());
    // The kept headers have lower-case names but their raw values, so the title is still in base64
    // here although the name above is decoded.
    EXPECT_EQ(headers["profile-title"], "base64:" + QByteArrayLiteral("Response Title").toBase64().toStdString());
    EXPECT_EQ(headers["enable-warp"], "true");
    // Only headers the parser knows are kept; an unknown one is dropped without an error.
    EXPECT_FALSE(headers.contains("x-other"));
    // The override is derived from the stored row: enable-warp set to true turns into the
    // extra_security chain with the mode warp.
    EXPECT_EQ(ProfileParser::profileOverrideHelper(r).value(),
              QStringLiteral(R"({"chain-status":"extra_security","extra-security":{"mode":"warp"}})"));
    // Without response headers the content's header lines name the profile.
    server.serve("/plain", test::fixture(QStringLiteral("links_with_headers.txt")));
    row = awaitTask(p.addRemote(std::nullopt, QStringLiteral("id"), temp(), server.url(QStringLiteral("/plain")), std::nullopt));
    ASSERT_TRUE(row && row->has_value());
    EXPECT_EQ((*row)->name.value(), QStringLiteral("🇩🇪 Europe Plus"));
    // With no response headers the interval also comes from the content, 12 hours instead of the
    // 24 above.
    EXPECT_EQ((*row)->updateInterval.value(), db::Duration(std::chrono::hours(12)));
}

TEST_F(ProfileDownloadTest, UserAgentNamesTheAlternativeCoreWhenPreferred) {
    server.serve("/ua", QByteArrayLiteral("trojan://p@a.example.net:443#A"));
    for (const bool prefer : {true, false}) {
        auto p = parser(prefer);
        auto row = awaitTask(p.addRemote(std::nullopt, QStringLiteral("id"), temp(), server.url(QStringLiteral("/ua")), std::nullopt));
        ASSERT_TRUE(row && row->has_value());
        // The last recorded request belongs to this round. Only the name before the slash gains an
        // X; the version and the rest stay the same.
        EXPECT_EQ(server.raw().requests().back().header("User-Agent"),
                  prefer ? "QuarnelX/1.0.0 (linux) like ClashMeta v2ray sing-box"
                         : "Quarnel/1.0.0 (linux) like ClashMeta v2ray sing-box");
    }
}

TEST_F(ProfileDownloadTest, NestedAddressesAreReplacedByTheirBodies) {
    std::string content;
    // Nine addresses come first, then a link of the content's own with blanks around it, to show
    // that plain lines are trimmed too and that the order of lines is kept.
    for (int i = 0; i < 9; ++i) content += server.url(QStringLiteral("/part/%1").arg(i)).toStdString() + "\n";
    content += "  vless://u@h.example.net:443#Own  \n";
    for (int i = 0; i < 9; ++i)
        server.serve("/part/" + std::to_string(i), QByteArray("\n trojan://p@n") + QByteArray::number(i) + ".example.net:443#N\n");
    writeTemp(QByteArray::fromStdString(content));
    auto outcome = awaitTask(RemoteLinesExpander::expand(CancelToken(), client(), std::nullopt, temp()));
    ASSERT_TRUE(outcome && outcome->has_value());
    EXPECT_TRUE((*outcome)->failedLines.empty());
    QStringList expected;
    for (int i = 0; i < 9; ++i) expected << QStringLiteral("trojan://p@n%1.example.net:443#N").arg(i);
    // The empty last entry stands for the newline that ends the content: eleven entries joined
    // give ten newlines, with nothing after the last.
    expected << QStringLiteral("vless://u@h.example.net:443#Own") << QString();
    EXPECT_EQ(QString::fromUtf8(tempContent()), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(server.hits("/part/"), 9u);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ProfileDownloadTest, AFailedNestedLineIsLeftEmptyWhenAddingButFailsAnUpdate) {
    // Nothing is served under /gone, so the first line fails while the subscription itself
    // downloads well.
    const QString content = server.url(QStringLiteral("/gone")) + QStringLiteral("\ntrojan://p@a.example.net:443#A");
    server.serve("/sub", content.toUtf8());
    auto p = parser();
    auto added = awaitTask(p.addRemote(std::nullopt, QStringLiteral("id"), temp(), server.url(QStringLiteral("/sub")), std::nullopt));
    ASSERT_TRUE(added && added->has_value());
    // The failed address is removed but its newline stays, so the lines after it keep their
    // numbers.
    EXPECT_EQ(tempContent(), QByteArrayLiteral("\ntrojan://p@a.example.net:443#A"));
    EXPECT_TRUE(leftovers().isEmpty());

    RemoteProfileEntity stored;
    stored.id = QStringLiteral("id");
    stored.url = server.url(QStringLiteral("/sub"));
    // The same content is fetched again. An update has a working profile to lose, so here one
    // failed line fails the whole call.
    auto updated = awaitTask(p.updateRemote(std::nullopt, stored, temp()));
    ASSERT_TRUE(updated && !updated->has_value());
    const auto error = updated->error().unexpectedError();
    ASSERT_TRUE(error.has_value());
    // The message names the line that failed, counted from 1.
    EXPECT_TRUE(error->toString().contains(QStringLiteral("line 1"))) << error->toString().toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ProfileDownloadTest, FailedDownloadsAreClearFailures) {
    server.serve("/teapot", test::SubscriptionServer::Route{500, {}, "broken", false});
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    // The short limit makes the route that keeps the client waiting run into its timeout after 200
    // ms instead of five seconds.
    auto p = parser(false, std::chrono::milliseconds(200));
    struct Case {
        const char* path;
        HttpFailureKind kind;
    };
    for (const Case& c : {Case{"/missing", HttpFailureKind::badResponse}, Case{"/teapot", HttpFailureKind::badResponse},
                          Case{"/slow", HttpFailureKind::receiveTimeout}}) {
        SCOPED_TRACE(c.path);
        auto row = awaitTask(p.addRemote(std::nullopt, QStringLiteral("id"), temp(), server.url(QString::fromLatin1(c.path)),
                                         std::nullopt));
        ASSERT_TRUE(row && !row->has_value());
        const auto error = row->error().unexpectedError();
        // The HTTP failure is wrapped in an unexpected one but keeps its type, so the kind can
        // still be read from it.
        ASSERT_TRUE(error && error->is<HttpFailure>()) << row->error().toString().toStdString();
        EXPECT_EQ(error->as<HttpFailure>()->kind, c.kind);
        // A failed download must not leave a temporary file that could be taken for a profile.
        EXPECT_FALSE(QFile::exists(temp()));
    }
}

TEST_F(ProfileDownloadTest, CancellingTheDownloadIsCancelByUser) {
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    auto p = parser();
    CancelToken cancel;
    auto pending = p.addRemote(cancel, QStringLiteral("id"), temp(), server.url(QStringLiteral("/slow")), std::nullopt);
    // Cancelling only after the request has reached the server makes sure that a running download
    // is interrupted, not one that has yet to start. The default limit of five seconds leaves time
    // for that before a timeout.
    test::waitUntil([&] { return server.hits("/slow") > 0; });
    cancel.cancel();
    auto row = awaitTask(std::move(pending));
    ASSERT_TRUE(row && !row->has_value());
    // Cancelling has a failure of its own and is not reported as an unexpected error.
    EXPECT_EQ(row->error(), ProfileFailure::cancelByUser());
}

TEST_F(ProfileDownloadTest, CancellingWhileLinesExpandLeavesTheFileAsItWas) {
    server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    // The blanks before the second line are the probe: a finished expansion would trim them, so
    // finding them again shows that the file was not rewritten.
    const QByteArray content = (server.url(QStringLiteral("/slow")) + QStringLiteral("\n  trojan://p@a.example.net:443#A")).toUtf8();
    writeTemp(content);
    CancelToken cancel;
    auto pending = RemoteLinesExpander::expand(cancel, client(), std::nullopt, temp());
    test::waitUntil([&] { return server.hits("/slow") > 0; });
    cancel.cancel();
    auto outcome = awaitTask(std::move(pending));
    // Cancellation comes back as a normal outcome with a flag, not as an error, so a caller has to
    // look at the flag.
    ASSERT_TRUE(outcome && outcome->has_value());
    EXPECT_TRUE((*outcome)->cancelled);
    EXPECT_EQ(tempContent(), content);
    EXPECT_TRUE(leftovers().isEmpty());
}

// The lines are trimmed as QString::trimmed would, Unicode spaces included, also where a space
// or a line's end falls on the border of two pieces of the file (64 KiB); bytes that are not
// UTF-8 are kept as they are.
TEST_F(ProfileDownloadTest, LinesAndBodiesAreTrimmedWhereverTheirEndsFall) {
    // The two bytes of the no-break space after this line fall at offsets 65535 and 65536, one on
    // each side of the 64 KiB border.
    const QByteArray longLine(65535, 'x');
    // Longer than one 64 KiB piece, so the body cannot be trimmed by looking at a single piece.
    const QByteArray longBody(70000, 'q');
    server.serve("/long", "\n  " + longBody + "  \xe2\x80\x83\n");
    // In the row that is not UTF-8, the last line ends in the first two bytes of a three-byte
    // character. They are no complete space, so they stay, while the plain blank before them goes.
    const struct {
        const char* name;
        QByteArray content;
        QByteArray expected;
    } cases[] = {
        {"ASCII and Unicode spaces", "  a  \r\n\tb\xc2\xa0\n\xe3\x80\x80" "c\n", "a\nb\nc\n"},
        {"a space across the border", longLine + "\xc2\xa0\ny", longLine + "\ny"},
        {"not UTF-8", "  \xff z \xfe\xc3  \n \xe2\x80", "\xff z \xfe\xc3\n\xe2\x80"},
        {"a long body", "  keep  \n" + server.url(QStringLiteral("/long")).toUtf8() + "\n", "keep\n" + longBody + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTemp(c.content);
        auto outcome = awaitTask(RemoteLinesExpander::expand(CancelToken(), client(), std::nullopt, temp()));
        ASSERT_TRUE(outcome && outcome->has_value());
        EXPECT_TRUE((*outcome)->failedLines.empty());
        const QByteArray written = tempContent();
        EXPECT_EQ(written.size(), c.expected.size());
        // Comparing to a bool keeps a failure from printing up to 70000 bytes; only the first 80
        // are shown.
        EXPECT_TRUE(written == c.expected) << written.left(80).toStdString();
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

// Each body is under the download limit, but together they are not: the expansion as a whole
// stays within the limit, and the lines past it are failed lines (an update fails with them).
TEST_F(ProfileDownloadTest, TheBodiesOfAllLinesTogetherStayUnderTheDownloadLimit) {
    std::string content;
    for (int i = 0; i < 3; ++i) {
        // Each body has 400 bytes, well under the limit of 1000. Two make 800, and the third would
        // bring the sum to 1200.
        server.serve("/part/" + std::to_string(i), QByteArray(400, char('a' + i)));
        content += server.url(QStringLiteral("/part/%1").arg(i)).toStdString() + "\n";
    }
    writeTemp(QByteArray::fromStdString(content));
    auto limited = client();
    limited->setMaxBodySize(1000);
    auto outcome = awaitTask(RemoteLinesExpander::expand(CancelToken(), limited, std::nullopt, temp()));
    ASSERT_TRUE(outcome && outcome->has_value());
    // At least one line must fail, but the test leaves open which one, so it does not depend on
    // the order in which the bodies arrive.
    ASSERT_FALSE((*outcome)->failedLines.empty());
    for (const auto& failed : (*outcome)->failedLines)
        EXPECT_TRUE(failed.failure.toString().contains(QStringLiteral("together are larger than the limit of 1000 bytes")))
            << failed.failure.toString().toStdString();
    // The bodies may use up the 1000 bytes, and the three newlines of the content come on top.
    EXPECT_LE(tempContent().size(), 1000 + 3);
    EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace zarvo
