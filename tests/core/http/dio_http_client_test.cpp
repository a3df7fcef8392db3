/*
 * Runs the HTTP client against real servers on the loopback address and checks how it picks a
 * route, retries, limits and cancels requests, and follows redirects. A request goes through the
 * local proxy port if that can be used, and directly otherwise. Failures come back as values with
 * a kind or a format flag, and these decide whether another attempt is made. The servers record
 * what reaches them, so many tests compare the number of requests and not just the result.
 * Downloads are also checked for what they leave in the target file.
 */
#include "core/http_client/dio_http_client.h"
#include "core/http_client/retry_policy.h"

#include "core/http/loopback_server.h"
#include "support/child_listener.h"
#include "support/test_env.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/resource.h>

using namespace std::chrono_literals;

namespace zarvo {
namespace {

using test::LoopbackServer;

// Given to the client in TestClient and compared with what the servers receive, so both sides of
// the check use the same text.
const QString userAgent = QStringLiteral("Zarvo/1.0.0 (linux) like ClashMeta v2ray sing-box");

// A client whose waits between retries are recorded instead of slept.
struct TestClient {
    // The time limit covers a single step, such as waiting for the next piece of data, and not the
    // request as a whole; tests of a stalled server pass a short one.
    explicit TestClient(std::chrono::milliseconds timeLimit = 5s)
        : sleeps(std::make_shared<std::vector<std::chrono::milliseconds>>()),
          client(timeLimit, userAgent, [sleeps = sleeps](std::chrono::milliseconds d, CancelToken) -> QCoro::Task<> {
              // Notes the wait and finishes without suspending, so the pauses of 1, 2 and 3
              // seconds cost a test no time.
              sleeps->push_back(d);
              co_return;
          }) {}
    // Has to stay declared before the client: members are initialised in this order, and the
    // client's wait function copies this pointer. Sharing the vector lets the test read what the
    // client's copy recorded.
    std::shared_ptr<std::vector<std::chrono::milliseconds>> sleeps;
    DioHttpClient client;
};

void serveHello(LoopbackServer& server) {
    // The handler keeps a reference to the server for recording, so `count()` and `requests()`
    // later tell whether, and with which headers, a request arrived.
    server.server().Get("/hello", [&server](const httplib::Request& req, httplib::Response& res) {
        server.record(req);
        res.set_content("hi there", "text/plain");
    });
}

TEST(DioHttpClientTest, GoesDirectWhenNothingListensOnTheProxyPort) {
    LoopbackServer origin;
    serveHello(origin);
    origin.start();
    TestClient t;
    // A port nobody listens on, so the probe below fails and the client has to fall back to a
    // direct connection.
    t.client.setProxyPort(test::freeLoopbackPort());

    EXPECT_FALSE(QCoro::waitFor(t.client.isPortOpen(t.client.proxyPort())));
    auto response = QCoro::waitFor(t.client.get<QString>(origin.url(QStringLiteral("/hello"))));

    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->data, QStringLiteral("hi there"));
    // The server sends "Content-Type"; the lookup in lower case shows that the client's headers
    // can be found by their lower-case names.
    EXPECT_EQ(response->headers.value("content-type"), QByteArray("text/plain"));
    const auto seen = origin.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/hello");
    EXPECT_EQ(seen[0].header("User-Agent"), userAgent.toStdString());
    // The address carries no user information, so no credentials may be sent.
    EXPECT_FALSE(seen[0].has("authorization"));
}

TEST(DioHttpClientTest, GoesThroughTheLocalProxyWhenItListens) {
    LoopbackServer origin;
    serveHello(origin);
    origin.start();
    // A plain-HTTP forwarding proxy: it sees the absolute URL and fetches it from the origin.
    LoopbackServer proxy;
    // Matches any target, because a client sends a proxy the absolute URL and not just a path.
    proxy.server().Get(".*", [&proxy, &origin](const httplib::Request& req, httplib::Response& res) {
        proxy.record(req);
        httplib::Client upstream("127.0.0.1", origin.port());
        const std::string prefix = "http://127.0.0.1:" + std::to_string(origin.port());
        const std::string path = req.target.starts_with(prefix) ? req.target.substr(prefix.size()) : req.target;
        httplib::Headers headers{{"User-Agent", req.get_header_value("User-Agent")}};
        auto answer = upstream.Get(path.c_str(), headers);
        // An origin that cannot be reached is reported as 502, so that the test sees a failed
        // response and not an empty success.
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, "text/plain");
    });
    proxy.start();
    TestClient t;
    t.client.setProxyPort(proxy.port());

    auto response = QCoro::waitFor(t.client.get<QString>(origin.url(QStringLiteral("/hello"))));

    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    EXPECT_EQ(response->data, QStringLiteral("hi there"));
    const auto viaProxy = proxy.requests();
    ASSERT_EQ(viaProxy.size(), 1u);
    // The full URL in the request line shows that the client spoke to this server as a proxy. The
    // single request at the origin is the one the proxy forwarded, so the client did not go direct
    // as well.
    EXPECT_EQ(viaProxy[0].target, origin.url(QStringLiteral("/hello")).toStdString());
    EXPECT_EQ(viaProxy[0].header("User-Agent"), userAgent.toStdString());
    EXPECT_EQ(origin.count(), 1u);
}

TEST(DioHttpClientTest, SendsBasicCredentialsDecodedFromTheUserInformation) {
    LoopbackServer origin;
    origin.server().Get("/auth", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        res.set_content("ok", "text/plain");
    });
    origin.start();
    struct Case {
        QString userInfo;
        QByteArray credentials;
    };
    // Each part is decoded exactly once: "%40" becomes "@" and "%25rd" becomes "%rd", which must
    // not be decoded again. A user without a password is sent without a colon, and letters outside
    // ASCII are sent as their UTF-8 bytes.
    const std::vector<Case> cases{
        {QStringLiteral("user:secret"), "user:secret"},
        {QStringLiteral("us%40er:p%40ss%3Aw%25rd"), "us@er:p@ss:w%rd"},
        {QStringLiteral("only-user"), "only-user"},
        {QStringLiteral("%C3%BCser:p%C3%A4ss"), "\xC3\xBCser:p\xC3\xA4ss"},
    };
    TestClient t;
    for (const auto& c : cases) {
        // The user information is placed in the URL still encoded, since a bare "@" or ":" in it
        // would change where the host begins.
        const QString url = QStringLiteral("http://%1@127.0.0.1:%2/auth").arg(c.userInfo).arg(origin.port());
        auto response = QCoro::waitFor(t.client.get(url));
        ASSERT_TRUE(response.has_value()) << c.userInfo.toStdString();
        const auto seen = origin.requests().back();
        EXPECT_EQ(seen.header("Authorization"), ("Basic " + c.credentials.toBase64()).toStdString())
            << c.userInfo.toStdString();
        EXPECT_EQ(seen.target, "/auth") << "the user information never reaches the request line";
    }
}

TEST(DioHttpClientTest, RetriesOnlyTheRetryableStatuses) {
    LoopbackServer origin;
    // Answers with the status named in the path, so one route serves all the cases.
    origin.server().Get(R"(/status/(\d+))", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        res.status = std::stoi(req.matches[1]);
        res.set_content("refused", "text/plain");
    });
    origin.start();
    struct Case {
        int status;
        std::size_t attempts;
    };
    // Four attempts are the first request and three retries. The list shows that the class of a
    // status is not enough to go by: 429 is retried though it is a 4xx, and 501 is not though it
    // is a 5xx.
    for (const auto& c : std::vector<Case>{{503, 4}, {404, 1}, {429, 4}, {500, 4}, {501, 1}, {401, 1}, {527, 4}}) {
        TestClient t;
        // The server counts requests over all the cases, so each case looks at the difference. The
        // client is new in each round, which empties the list of waits.
        const auto before = origin.count();
        auto response = QCoro::waitFor(t.client.get(origin.url(QStringLiteral("/status/%1").arg(c.status))));

        ASSERT_FALSE(response.has_value()) << c.status;
        EXPECT_EQ(response.error().kind, HttpFailureKind::badResponse) << c.status;
        EXPECT_EQ(response.error().statusCode(), c.status);
        EXPECT_EQ(response.error().response->data, QByteArray("refused"));
        EXPECT_EQ(origin.count() - before, c.attempts) << c.status;
        if (c.attempts == 4) {
            EXPECT_EQ(*t.sleeps, (std::vector<std::chrono::milliseconds>{1s, 2s, 3s})) << c.status;
        } else {
            EXPECT_TRUE(t.sleeps->empty()) << c.status;
        }
    }
}

TEST(DioHttpClientTest, ARetryThatSucceedsGivesTheResponse) {
    LoopbackServer origin;
    // Atomic because the handler runs on a thread of the server while the test reads the value on
    // its own.
    std::atomic<int> calls = 0;
    origin.server().Get("/flaky", [&calls](const httplib::Request&, httplib::Response& res) {
        // The counter is compared before it goes up, so only the first call is refused and the
        // second gets the body.
        if (calls++ == 0) {
            res.status = 502;
            return;
        }
        res.set_content("second time", "text/plain");
    });
    origin.start();
    TestClient t;

    auto response = QCoro::waitFor(t.client.get<QString>(origin.url(QStringLiteral("/flaky"))));

    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->data, QStringLiteral("second time"));
    EXPECT_EQ(calls.load(), 2);
    // One retry means one wait, the first step of the series. A success ends the series and the
    // longer waits never come.
    EXPECT_EQ(*t.sleeps, std::vector<std::chrono::milliseconds>{1s});
}

TEST(DioHttpClientTest, ARefusedConnectionIsAConnectionErrorRetriedThreeTimes) {
    TestClient t;
    // Nothing listens on this port, so the connection itself is refused and there is no status to
    // decide by.
    auto response = QCoro::waitFor(t.client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(test::freeLoopbackPort())));

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpFailureKind::connectionError);
    EXPECT_EQ(t.sleeps->size(), 3u);
}

TEST(DioHttpClientTest, AServerThatStallsRunsIntoTheTimeLimit) {
    LoopbackServer origin;
    origin.server().Get("/stall", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        // Holds the answer back for up to 500 × 10 ms = 5 s, far beyond the client's limit of 150
        // ms. The release flag ends the wait early, so that the handler need not sit out the full
        // time.
        for (int i = 0; i < 500 && !origin.release; ++i) std::this_thread::sleep_for(10ms);
        res.set_content("late", "text/plain");
    });
    origin.start();
    TestClient t(150ms);

    auto response = QCoro::waitFor(t.client.get(origin.url(QStringLiteral("/stall"))));

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpFailureKind::receiveTimeout);
    // Three waits mean four attempts that each ran into the limit.
    EXPECT_EQ(t.sleeps->size(), 3u) << "a time limit is retried";
}

// A body that comes one byte every 20 ms, each well within the per-step limit, for 8 s (or until
// the test ends).
void serveTrickle(LoopbackServer& server) {
    server.server().Get("/trickle", [&server](const httplib::Request& req, httplib::Response& res) {
        server.record(req);
        res.set_chunked_content_provider("text/plain", [&server](size_t offset, httplib::DataSink& sink) {
            // At 400 bytes the body is complete; `done` tells the server to end the chunked
            // transfer. The offset is the number of bytes already sent.
            if (server.release || offset >= 400) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(20ms);
            return sink.write("x", 1);
        });
    });
}

TEST(DioHttpClientTest, ATricklingBodyRunsIntoTheWholeRequestsLimitOnly) {
    LoopbackServer origin;
    serveTrickle(origin);
    origin.start();
    // With a byte every 20 ms the limit of 5 s per step is never reached, so only the limit of 300
    // ms on the whole request can end it, after some 15 bytes.
    TestClient t(5s);
    // A timeout would otherwise be retried, and the count of one request below would not hold.
    t.client.setMaxRetries(0);
    t.client.setTotalLimit(300ms);

    auto response = QCoro::waitFor(t.client.get(origin.url(QStringLiteral("/trickle"))));

    ASSERT_FALSE(response.has_value()) << "the body kept coming, the whole request still ended";
    EXPECT_EQ(response.error().kind, HttpFailureKind::receiveTimeout);
    EXPECT_EQ(origin.count(), 1u);
}

TEST(DioHttpClientTest, DownloadReportsProgressAndWritesTheWholeFile) {
    // 256 KiB, so the body is likely to arrive in several pieces and progress can be reported more
    // than once.
    const QByteArray body(256 * 1024, 'z');
    LoopbackServer origin;
    origin.server().Get("/file", [&origin, &body](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        res.set_content(body.toStdString(), "application/octet-stream");
    });
    origin.start();
    test::TempHome home;
    TestClient t;
    std::vector<std::pair<qint64, qint64>> progress;

    // The empty braces stand for a cancel token that nobody cancels. The agent given here replaces
    // the client's own for this one request.
    auto response = QCoro::waitFor(t.client.download(origin.url(QStringLiteral("/file")), home.file("out.bin"), {},
                                                     QStringLiteral("custom-agent/2"),
                                                     [&](qint64 r, qint64 total) { progress.emplace_back(r, total); }));

    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    QFile file(home.file("out.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    ASSERT_FALSE(progress.empty());
    // The last report must be the full size for both numbers, 262144 of 262144. Earlier ones may
    // repeat a value but must not go back.
    EXPECT_EQ(progress.back(), std::make_pair(qint64(body.size()), qint64(body.size())));
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
    EXPECT_EQ(origin.requests().back().header("User-Agent"), "custom-agent/2");
}

TEST(DioHttpClientTest, ACancelledDownloadIsNotRetriedAndKeepsTheOldFile) {
    LoopbackServer origin;
    origin.server().Get("/slow", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        // Announces 1 MiB, sends 64 KiB and then holds still, so the transfer is certain to be
        // unfinished when the progress callback cancels it. Returning false gives up the rest of
        // the body.
        res.set_content_provider(1 << 20, "application/octet-stream", [&origin](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) {
                const std::string part(64 * 1024, 'x');
                sink.write(part.data(), part.size());
                return true;
            }
            for (int i = 0; i < 500 && !origin.release; ++i) std::this_thread::sleep_for(10ms);
            return false;
        });
    });
    origin.start();
    test::TempHome home;
    {
        QFile old(home.file("profile.json"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    TestClient t;
    CancelToken token;

    // Cancelling from the progress callback means that part of the body has already arrived. The
    // old content checked below therefore also shows that a partial body does not reach the
    // target.
    auto response = QCoro::waitFor(t.client.download(origin.url(QStringLiteral("/slow")), home.file("profile.json"),
                                                     token, std::nullopt, [&](qint64, qint64) { token.cancel(); }));

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpFailureKind::cancel);
    // A cancelled request is final: no wait was recorded and the server saw one request.
    EXPECT_TRUE(t.sleeps->empty());
    EXPECT_EQ(origin.count(), 1u);
    QFile file(home.file("profile.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old content"));
}

TEST(DioHttpClientTest, ARefusedDownloadLeavesTheTargetUntouched) {
    LoopbackServer origin;
    origin.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    origin.start();
    test::TempHome home;
    TestClient t;

    // There is no file at the target beforehand, and the refusal must not leave one behind, not
    // even an empty one.
    auto response = QCoro::waitFor(t.client.download(origin.url(QStringLiteral("/missing")), home.file("new.json")));

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().statusCode(), 404);
    EXPECT_FALSE(QFile::exists(home.file("new.json")));
}

// A download's target holding "old", which a failed download must keep.
bool writeOld(const QString& path) {
    // Opening for writing alone truncates, so the file then holds exactly these three bytes. The
    // QFile closes when the function returns, before a download looks at the path.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
}

// A missing or unreadable file gives an empty array, which differs from "old", so a lost file
// fails the comparison as well.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DioHttpClientTest, ABodyPastTheSizeLimitFailsOnceAndKeepsTheOldFile) {
    // Announced by its length, or only found out while it arrives (no length given).
    LoopbackServer origin;
    // This answer carries its length, so the client can refuse it from the headers.
    origin.server().Get("/sized", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    origin.server().Get("/chunked", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        // The same 4096 bytes in eight chunks of 512 without a length: the limit of 1000 is passed
        // only with the second chunk, at 1024 bytes.
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 4096) {
                sink.done();
                return true;
            }
            const std::string chunk(512, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    origin.start();
    test::TempHome home;
    ASSERT_TRUE(writeOld(home.file("kept.txt")));
    TestClient t;
    t.client.setMaxBodySize(1000);

    for (const char* path : {"/sized", "/chunked"}) {
        SCOPED_TRACE(path);
        const auto before = origin.requests().size();
        auto response = QCoro::waitFor(t.client.download(origin.url(QString::fromLatin1(path)), home.file("kept.txt")));
        ASSERT_FALSE(response.has_value());
        EXPECT_TRUE(response.error().formatError);
        EXPECT_EQ(response.error().message, QStringLiteral("the response is larger than the limit of 1000 bytes"));
        EXPECT_EQ(origin.requests().size(), before + 1);  // not retried
        EXPECT_EQ(contentOf(home.file("kept.txt")), QByteArray("old"));
    }
    // The limit itself is still allowed: a body of exactly 4096 bytes passes a limit of 4096.
    t.client.setMaxBodySize(4096);
    EXPECT_TRUE(QCoro::waitFor(t.client.get<QByteArray>(origin.url(QStringLiteral("/sized")))).has_value());
}

TEST(DioHttpClientTest, ABodyThatCannotBeWrittenFailsOnceAndKeepsTheOldFile) {
    // Files of this process may not grow past 64 KiB while the test runs: the body's writes fail.
    struct FileSizeLimit {
        // Lowers the limit in the constructor and puts the old limit and signal handler back in
        // the destructor, so that the rest of the test process is not left with the restriction.
        rlimit before{};
        void (*handler)(int) = nullptr;
        FileSizeLimit() {
            getrlimit(RLIMIT_FSIZE, &before);
            // By default a write past the limit ends the process with SIGXFSZ. With the signal
            // ignored the write merely fails, which is the error the client has to handle.
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            // Only the soft limit goes down. A process may raise it again up to the hard limit,
            // but could not undo a lowered hard limit without privileges.
            small.rlim_cur = 64 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~FileSizeLimit() {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    };
    LoopbackServer origin;
    origin.server().Get("/large", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        // 1 MiB is sixteen times the file limit, so the download cannot be stored. The limit
        // applies to files, so the server's socket is not affected.
        res.set_content(std::string(1 << 20, 'x'), "application/octet-stream");
    });
    origin.start();
    test::TempHome home;
    ASSERT_TRUE(writeOld(home.file("kept.txt")));
    TestClient t;

    // Declared outside the block and filled inside it, so that the result outlives the limit and
    // the checks run with the old limit restored.
    std::optional<DioHttpClient::Result<std::monostate>> response;
    {
        FileSizeLimit limit;
        response.emplace(QCoro::waitFor(t.client.download(origin.url(QStringLiteral("/large")), home.file("kept.txt"))));
    }

    ASSERT_FALSE(response->has_value());
    const HttpFailure& failure = response->error();
    EXPECT_TRUE(failure.formatError);
    const QString message = failure.message.value_or(QString());
    EXPECT_TRUE(message.startsWith(QStringLiteral("cannot write the file"))) << message.toStdString();
    EXPECT_EQ(origin.requests().size(), 1u);  // not retried
    EXPECT_EQ(contentOf(home.file("kept.txt")), QByteArray("old"));
}

TEST(DioHttpClientTest, MalformedInputGivesAFormatFailureWithoutARequest) {
    TestClient t;
    // In turn: empty text, text without a scheme, a URL without a host, a scheme that is not HTTP,
    // and a host with a space and a port above 65535. None leads to a wait, so none is tried
    // again.
    for (const QString& url : {QString(), QStringLiteral("not a url"), QStringLiteral("http://"),
                              QStringLiteral("ftp://example.com/file"), QStringLiteral("http://exa mple.com:99999/")}) {
        auto response = QCoro::waitFor(t.client.get(url));
        ASSERT_FALSE(response.has_value()) << url.toStdString();
        EXPECT_TRUE(response.error().formatError) << url.toStdString();
        EXPECT_TRUE(t.sleeps->empty()) << url.toStdString();
    }

    LoopbackServer origin;
    origin.server().Get("/notjson", [&origin](const httplib::Request& req, httplib::Response& res) {
        origin.record(req);
        // The HTTP exchange succeeds and only the decoding to JSON fails. A repeat would bring the
        // same bytes, so this counts as a format failure.
        res.set_content("{broken", "application/json");
    });
    origin.start();
    auto json = QCoro::waitFor(t.client.get<nlohmann::json>(origin.url(QStringLiteral("/notjson"))));
    ASSERT_FALSE(json.has_value());
    EXPECT_TRUE(json.error().formatError);
    EXPECT_EQ(origin.count(), 1u) << "a body that does not decode is not fetched again";
}

TEST(DioHttpClientTest, RedirectsAreFollowedAndCredentialsStayWithTheirOrigin) {
    LoopbackServer other;
    serveHello(other);
    other.start();
    LoopbackServer origin;
    serveHello(origin);
    // A redirect by path alone, which stays on the same host and port. The two redirecting
    // handlers do not record, so the last recorded request is the one that followed the redirect.
    origin.server().Get("/here", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    origin.server().Get("/away", [&other](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.url(QStringLiteral("/hello")).toStdString());
    });
    origin.start();
    TestClient t;
    // Puts user information in the address, so that the first request carries credentials and the
    // test can see whether the next one still does.
    const auto withUser = [&](const QString& path) {
        return QStringLiteral("http://user:pw@127.0.0.1:%1%2").arg(origin.port()).arg(path);
    };

    auto same = QCoro::waitFor(t.client.get<QString>(withUser(QStringLiteral("/here"))));
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->data, QStringLiteral("hi there"));
    EXPECT_TRUE(origin.requests().back().has("Authorization"));

    auto away = QCoro::waitFor(t.client.get<QString>(withUser(QStringLiteral("/away"))));
    ASSERT_TRUE(away.has_value());
    EXPECT_EQ(away->data, QStringLiteral("hi there"));
    ASSERT_EQ(other.count(), 1u);
    EXPECT_FALSE(other.requests().back().has("Authorization"));
}

// A server at each hop answers /hop/n with a redirect to /hop/(n - 1), and /hop/0 with a body.
TEST(DioHttpClientTest, FollowsFiveRedirectsAndRefusesTheSixth) {
    LoopbackServer server;
    server.server().Get(R"(/hop/(\d+))", [&server](const httplib::Request& req, httplib::Response& res) {
        server.record(req);
        // The number in the path says how many redirects are still to come.
        const int left = std::stoi(req.matches[1]);
        if (left == 0)
            res.set_content("arrived", "text/plain");
        else
            res.set_redirect("/hop/" + std::to_string(left - 1));
    });
    server.start();
    const struct {
        int redirects;
        // Both cases make six requests. From 5 they run from /hop/5 down to /hop/0, which has the
        // body; from 6 they run from /hop/6 to /hop/1, whose answer is the sixth redirect.
        bool arrives;
    } cases[] = {{5, true}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirects);
        TestClient t;
        // Keeps retries out of the count, so that the difference is the length of one chain.
        t.client.setMaxRetries(0);
        const std::size_t before = server.count();
        auto response = QCoro::waitFor(t.client.get<QString>(server.url(QStringLiteral("/hop/%1").arg(c.redirects))));
        if (c.arrives) {
            ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
            EXPECT_EQ(response->data, QStringLiteral("arrived"));
            EXPECT_EQ(server.count() - before, 6u);
        } else {
            ASSERT_FALSE(response.has_value());
            EXPECT_EQ(response.error().message, QStringLiteral("too many redirects"));
            EXPECT_EQ(server.count() - before, 6u) << "the sixth redirect is not followed";
        }
    }
}

// The local proxy plays every remote server: "http://sub.example.net/r?to=<address>" answers
// with a redirect to that address, anything else with "public".
TEST(DioHttpClientTest, ARemoteServerCannotRedirectIntoThisComputerOrItsNetwork) {
    LoopbackServer inside;
    serveHello(inside);
    inside.start();
    LoopbackServer proxy;
    proxy.server().Get(".*", [&proxy](const httplib::Request& req, httplib::Response& res) {
        proxy.record(req);
        // The parameter arrives decoded, so the redirect carries the plain address of the case.
        if (req.has_param("to"))
            res.set_redirect(req.get_param_value("to"));
        else
            res.set_content("public", "text/plain");
    });
    proxy.start();
    TestClient t;
    t.client.setMaxRetries(0);
    // The proxy answers for the example hosts, so their names need not exist or be resolved here.
    t.client.setProxyPort(proxy.port());
    const QString port = QString::number(inside.port());
    const struct {
        QString target;
        bool followed;
    } cases[] = {
        {inside.url(QStringLiteral("/hello")), false},
        {QStringLiteral("http://localhost:") + port + QStringLiteral("/hello"), false},
        {QStringLiteral("http://[::1]:") + port + QStringLiteral("/hello"), false},
        {QStringLiteral("http://[::ffff:127.0.0.1]:") + port + QStringLiteral("/hello"), false},
        {QStringLiteral("http://0.0.0.0:") + port + QStringLiteral("/hello"), false},
        {QStringLiteral("http://10.0.0.7/hello"), false},
        {QStringLiteral("http://192.168.1.20/hello"), false},
        {QStringLiteral("http://169.254.169.254/latest"), false},
        {QStringLiteral("http://[fd00::1]/hello"), false},
        {QStringLiteral("http://other.example.org/hello"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        QUrl origin(QStringLiteral("http://sub.example.net/r"));
        QUrlQuery query;
        // The target is encoded before it goes into the query, so that its own colons, slashes and
        // brackets are taken as part of the value.
        query.addQueryItem(QStringLiteral("to"), QString::fromLatin1(QUrl::toPercentEncoding(c.target)));
        origin.setQuery(query);
        auto response = QCoro::waitFor(t.client.get<QString>(origin.toString(QUrl::FullyEncoded)));
        if (c.followed) {
            ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
            EXPECT_EQ(response->data, QStringLiteral("public"));
        } else {
            ASSERT_FALSE(response.has_value());
            EXPECT_TRUE(response.error().message.value_or(QString()).startsWith(QStringLiteral("refused redirect")))
                << response.error().toString().toStdString();
            EXPECT_TRUE(response.error().formatError) << "not tried again";
        }
    }
    // Five of the cases point at this server's port, so no request here means that none of those
    // redirects was followed.
    EXPECT_EQ(inside.count(), 0u);
    // A refused target must not be asked of the proxy either: the proxy saw the two public hosts
    // and nothing else.
    for (const auto& seen : proxy.requests())
        EXPECT_TRUE(seen.target.starts_with("http://sub.example.net/") || seen.target.starts_with("http://other.example.org/"))
            << seen.target;
}

// Another program listening on the proxy port (a listener only a child process holds) would see
// every request with its credentials, and could answer in the server's place.
TEST(DioHttpClientTest, AnotherProgramsListenerOnTheProxyPortIsNeverUsed) {
    test::ChildListener foreign;
    ASSERT_NE(foreign.port(), 0);
    LoopbackServer origin;
    serveHello(origin);
    origin.start();
    TestClient t(1s);
    // The port does accept connections, so a check that only tries to connect would take it for
    // the proxy.
    t.client.setProxyPort(foreign.port());

    auto response = QCoro::waitFor(t.client.get<QString>(origin.url(QStringLiteral("/hello"))));
    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    EXPECT_EQ(response->data, QStringLiteral("hi there"));
    EXPECT_EQ(origin.count(), 1u) << "the request went direct";
    // Not even a probe may connect: the client has to tell whose listener it is before it opens a
    // connection.
    EXPECT_FALSE(foreign.connectionWaits()) << "the other program's listener was connected to";
}

TEST(RetryPolicyTest, DecidesByKindStatusAndCount) {
    // Builds a refused response; without a status it has no response at all, which is a case of
    // its own below.
    const auto bad = [](std::optional<int> status) {
        HttpFailure f = HttpFailure::of(HttpFailureKind::badResponse);
        if (status) f.response = HttpResponse<QByteArray>{*status, {}, {}};
        return f;
    };
    // The second argument counts the attempts made so far. 1 to 3 allow another one and 4 does
    // not, which gives the three retries seen above.
    EXPECT_TRUE(RetryPolicy::shouldRetry(bad(503), 1));
    EXPECT_TRUE(RetryPolicy::shouldRetry(bad(503), 3));
    EXPECT_FALSE(RetryPolicy::shouldRetry(bad(503), 4));
    EXPECT_FALSE(RetryPolicy::shouldRetry(bad(404), 1));
    EXPECT_TRUE(RetryPolicy::shouldRetry(bad(std::nullopt), 1)) << "a refused response without a status";
    EXPECT_FALSE(RetryPolicy::shouldRetry(HttpFailure::of(HttpFailureKind::cancel), 1));
    EXPECT_TRUE(RetryPolicy::shouldRetry(HttpFailure::of(HttpFailureKind::connectionTimeout), 2));
    EXPECT_TRUE(RetryPolicy::shouldRetry(HttpFailure::of(HttpFailureKind::unknown), 1));
    // A format failure is refused at the first count already, since the same input would fail in
    // the same way again.
    EXPECT_FALSE(RetryPolicy::shouldRetry(HttpFailure::format(QStringLiteral("bad")), 1));
}

}  // namespace
}  // namespace zarvo

#include "core/app_info/app_info.h"
#include "core/http_client/http_client_provider.h"
#include "core/preferences/config_options.h"
#include "core/preferences/shared_preferences_provider.h"

namespace zarvo {
namespace {

TEST(HttpClientProviderTest, FollowsTheMixedPortPreference) {
    test::TempHome home;
    AppInfoEntity info = currentAppInfo(Environment::prod);
    state::Container container({preferencesFilePathProvider.overrideWithValue(home.file("preferences.json")),
                                appInfoProvider.overrideWithValue(info)});
    // Both providers deliver later, so they are awaited first; the client below is read
    // synchronously and takes its agent and port from them.
    QCoro::waitFor(state::future(container, sharedPreferencesProvider));
    QCoro::waitFor(state::future(container, appInfoProvider));

    auto client = container.read(httpClientProvider);
    EXPECT_EQ(client->userAgent(), info.userAgent());
    // The preferences file does not exist yet, so this is the option's default.
    EXPECT_EQ(client->proxyPort(), 12334) << "the preference's value is there before the first request";

    LoopbackServer proxy;
    proxy.server().Get(".*", [&proxy](const httplib::Request& req, httplib::Response& res) {
        proxy.record(req);
        res.set_content("from the proxy", "text/plain");
    });
    proxy.start();
    // The client was read before the change, and the same object must show the new port without
    // being read again.
    ASSERT_TRUE(container.notifier(ConfigOptions::mixedPort)->update(proxy.port()));
    EXPECT_EQ(client->proxyPort(), proxy.port());

    // The request is for port 9 of this computer, while only the proxy has an answer prepared. The
    // proxy's text in the body therefore shows that the new port is in use.
    auto response = QCoro::waitFor(client->get<QString>(QStringLiteral("http://127.0.0.1:9/anything")));
    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    EXPECT_EQ(response->data, QStringLiteral("from the proxy"));
    EXPECT_EQ(proxy.count(), 1u);
}

}  // namespace
}  // namespace zarvo

#include <QTcpServer>
#include <QTcpSocket>

namespace zarvo {
namespace {

TEST(DioHttpClientTest, AProxyThatCannotBeUsedFallsBackToDirect) {
    LoopbackServer origin;
    serveHello(origin);
    origin.start();
    // Something listens on the proxy port (so the probe succeeds) but drops every connection.
    QTcpServer broken;
    ASSERT_TRUE(broken.listen(QHostAddress::LocalHost));
    int dropped = 0;
    QObject::connect(&broken, &QTcpServer::newConnection, [&] {
        // One signal can stand for several waiting connections, so the queue is emptied. The
        // server lives on this thread, which works because waitFor keeps the event loop turning
        // meanwhile.
        while (auto* socket = broken.nextPendingConnection()) {
            ++dropped;
            // Drops the connection at once without an answer. The socket is deleted later, from
            // the event loop, because this code runs inside a signal of its server.
            socket->abort();
            socket->deleteLater();
        }
    });
    TestClient t;
    t.client.setProxyPort(broken.serverPort());

    auto response = QCoro::waitFor(t.client.get<QString>(origin.url(QStringLiteral("/hello"))));

    ASSERT_TRUE(response.has_value()) << response.error().toString().toStdString();
    EXPECT_EQ(response->data, QStringLiteral("hi there"));
    EXPECT_GE(dropped, 2) << "the probe and the proxied attempt";
    // Going direct after the proxy failed belongs to the same attempt, so no retry is used up and
    // no wait is recorded.
    EXPECT_TRUE(t.sleeps->empty());
}

}  // namespace
}  // namespace zarvo
