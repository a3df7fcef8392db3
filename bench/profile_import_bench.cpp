// Importing a large subscription the way a person does, in the app's own window and container
// (the overrides the start-up binds, the edition's included): a home with an active profile, the
// add sheet opened, the subscription's address on the clipboard and "Clipboard" pressed; 100,000
// share links as a Base64 body, served from loopback, downloaded, parsed, validated by the stand-in
// core and stored, and the new profile becomes the active one (which the home page's country card
// reads). Goals: 1 second end to end, no stall of the event loop over one frame (16 ms) while it
// runs, at most 60 MB of growth at its peak, given back once it is done.
//
// The stages are timed one by one first (printed), then Google Benchmark measures the app's own
// parsing and the whole import from the press until the sheet has closed with the new profile
// active and the window has settled, with the longest stall of the event loop, the peak of the
// resident memory and the resident memory once the import has settled.

#include "app_bench_container.h"
#include "core/db/db_provider.h"
#include "core/dialog/app_sheets.h"
#include "core/directories/app_directories.h"
#include "core/http_client/dio_http_client.h"
#include "core/http_client/http_client_provider.h"
#include "core/model/environment.h"
#include "core/notification/recording_notices.h"
#include "core/preferences/preferences_store.h"
#include "core/preferences/shared_preferences_provider.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/data/profile_mapping.h"
#include "features/profile/data/remote_lines_expander.h"
#include "features/profile/notifier/profile_stream_providers.h"
#include "features/app/widget/app_view.h"
#include "tavrikcore/tavrik_core_service_provider.h"
#include "ui/overlay/overlay_layer.h"
#include "utils/detached_task.h"
#include "bench_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace zarvo;

namespace {

constexpr int kLinks = 100'000;

QByteArray subscriptionBody() {
    QByteArray links;
    links.reserve(kLinks * 160);
    for (int i = 0; i < kLinks; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 3) {
        case 0:
            links += "vless://" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@de" + n +
                     ".example.net:443?security=tls&sni=de" + n + ".example.net&type=ws&path=%2Fws#Frankfurt%20" + n;
            break;
        case 1: links += "trojan://secret" + n + "@tr" + n + ".example.net:443?sni=tr" + n + ".example.net#Tokyo%20" + n; break;
        default:
            links += "ss://" + QByteArray("chacha20-ietf-poly1305:pw" + n).toBase64(QByteArray::OmitTrailingEquals) +
                     "@198.51.100." + QByteArray::number(i % 250 + 1) + ":" + QByteArray::number(10000 + i % 5000) +
                     "#Amsterdam%20" + n;
        }
        links += '\n';
    }
    return links.toBase64();
}

// A loopback HTTP server that answers every request with the same body. It runs on a thread of
// its own, as a real server runs elsewhere: sending the body is no work of the app's event loop.
class BodyServer {
public:
    explicit BodyServer(QByteArray body) : _body(std::move(body)) {
        _thread.start();
        _home->moveToThread(&_thread);
        QMetaObject::invokeMethod(
            _home,
            [this] {
                auto* server = new QTcpServer(_home);
                QObject::connect(server, &QTcpServer::newConnection, server, [this, server] { answer(server); });
                server->listen(QHostAddress::LocalHost);
                _port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~BodyServer() {
        QMetaObject::invokeMethod(_home, &QObject::deleteLater);
        _thread.quit();
        _thread.wait();
    }
    QString url(int n) const { return QStringLiteral("http://127.0.0.1:%1/sub/%2").arg(_port).arg(n); }

private:
    void answer(QTcpServer* server) {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n")) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(_body.size()) + "\r\n\r\n");
                socket->write(_body);
                socket->disconnectFromHost();
            });
        }
    }

    QByteArray _body;
    QThread _thread;
    QObject* _home = new QObject;
    quint16 _port = 0;
};

template <class T>
T await(QCoro::Task<T> task) {
    std::optional<T> out;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<T>* into, bool* flag) -> QCoro::Task<> {
        *into = co_await t;
        *flag = true;
    };
    runner(std::move(task), &out, &done);
    QEventLoop loop;
    while (!done) loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return std::move(*out);
}

// The app in its own folder, with the stand-in core on a free port and its window shown on the
// home page, over a home that has an active profile.
struct Stack {
    QByteArray body = subscriptionBody();
    BodyServer server{body};
    // The stages' own downloads (the import itself uses the app's client).
    std::shared_ptr<DioHttpClient> http =
        std::make_shared<DioHttpClient>(std::chrono::seconds(15), QStringLiteral("Quarnel/1.0.0 (linux) like ClashMeta v2ray sing-box"));
    bench::AppBenchContainer app;
    std::unique_ptr<App> window;
    state::Container* container = app.container.get();
    int next = 0;

    Stack() {
        await(container->read(tavrikCoreServiceProvider)->init());
        App::Options options;
        options.onResumed = [](state::Container&) {};
        window = std::make_unique<App>(*container, options);
        window->resize(1000, 700);
        window->show();
        auto added = await(repository()->addLocal(QStringLiteral("trojan://secret@home.example.net:443#Home")));
        if (!added) throw std::runtime_error("the first profile was not added: " + added.error().toString().toStdString());
        bench::spinUntil([&] { return activeUrl().has_value(); });
    }
    ~Stack() {
        window.reset();
        bench::spinUntil([] { return false; }, 50);
    }
    std::shared_ptr<ProfileRepository> repository() { return await(state::future(*container, profileRepositoryProvider)); }
    ProfilePathResolver paths() { return container->read(profilePathResolverProvider); }
    // The active profile's address (empty for a local one); none without an active profile.
    std::optional<QString> activeUrl() {
        const auto value = container->read(activeProfileProvider);
        const auto* profile = value.valueOrNull();
        if (!profile || !*profile) return std::nullopt;
        const auto* remote = (*profile)->asRemote();
        return remote ? remote->url : QString();
    }
    // The add sheet's "Clipboard" button once the sheet is shown.
    QAbstractButton* clipboardButton() const {
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("add_from_clipboard_button"));
        return button && button->isVisible() ? button : nullptr;
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Stack>& stackHolder() {
    static std::unique_ptr<Stack> instance;
    return instance;
}

Stack& stack() {
    auto& held = stackHolder();
    if (!held) held = std::make_unique<Stack>();
    return *held;
}

// The app's own parsing of a downloaded subscription, as the parser does it for a new profile.
db::ProfileEntriesCompanion parseDownloaded(const QString& id, const QString& tempPath, const QString& url,
                                            const ProfileHeaders& responseHeaders) {
    auto expanded = await(RemoteLinesExpander::expand(CancelToken(), stack().http, std::nullopt, tempPath));
    if (!expanded || !expanded->failedLines.empty()) throw std::runtime_error("expansion failed");
    QFile file(tempPath);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no content");
    auto headers = ProfileParser::populateHeaders(QString::fromUtf8(file.readAll()), responseHeaders);
    RemoteProfileEntity profile;
    profile.id = id;
    profile.active = true;
    profile.url = url;
    profile.lastUpdate = QDateTime::currentDateTime();
    profile.populatedHeaders = *headers;
    auto parsed = ProfileParser::parse(ProfileEntity(profile), tempPath);
    if (!parsed) throw std::runtime_error("parse failed");
    return toInsertEntry(*parsed);
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void printStages() {
    Stack& s = stack();
    auto repo = s.repository();
    auto dataSource = s.container->read(profileDataSourceProvider);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString url = s.server.url(s.next++);
    const QString temp = s.paths().tempFile(id).value();

    QElapsedTimer total;
    total.start();
    QElapsedTimer t;
    t.start();
    auto downloaded = await(s.http->download(url, temp));
    if (!downloaded) throw std::runtime_error("download failed");
    const double download = ms(t);
    t.restart();
    const auto row = parseDownloaded(id, temp, url, ProfileParser::headerMap(downloaded->headers));
    const double parse = ms(t);
    t.restart();
    auto valid = await(repo->validateConfig(s.paths().file(id).value(), temp, ProfileParser::profileOverrideHelper(row).value()));
    if (!valid) throw std::runtime_error("validation failed: " + valid.error().toString().toStdString());
    const double validate = ms(t);
    t.restart();
    if (!dataSource->insert(row)) throw std::runtime_error("store failed");
    QFile::remove(temp);
    const double store = ms(t);
    const double sum = ms(total);

    std::printf("import of %d share links (%.1f MiB Base64 body):\n", kLinks, double(s.body.size()) / (1 << 20));
    std::printf("  download            %8.1f ms\n", download);
    std::printf("  app parsing         %8.1f ms   (goal < 100 ms)\n", parse);
    std::printf("  core validation     %8.1f ms\n", validate);
    std::printf("  store               %8.1f ms\n", store);
    std::printf("  total               %8.1f ms   (goal < 2000 ms)\n", sum);

    t.restart();
    auto added = await(repo->upsertRemote(s.server.url(s.next++)));
    if (!added) throw std::runtime_error("import failed: " + added.error().toString().toStdString());
    std::printf("  through the repository (upsertRemote) %8.1f ms\n", ms(t));
    std::fflush(stdout);
}

void BM_AppParsing(benchmark::State& state) {
    Stack& s = stack();
    const QString id = QStringLiteral("bench-parse");
    const QString url = s.server.url(0);
    const QString temp = s.paths().tempFile(id).value();
    auto downloaded = await(s.http->download(url, temp));
    QFile original(temp);
    original.open(QIODevice::ReadOnly);
    const QByteArray body = original.readAll();
    original.close();
    const ProfileHeaders headers = ProfileParser::headerMap(downloaded->headers);
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(temp);
        f.open(QIODevice::WriteOnly);
        f.write(body);
        f.close();
        state.ResumeTiming();
        benchmark::DoNotOptimize(parseDownloaded(id, temp, url, headers));
    }
    QFile::remove(temp);
}
BENCHMARK(BM_AppParsing)->Unit(benchmark::kMillisecond);

// The highest resident memory of the process while it lives, sampled every 2 ms on a thread of
// its own (the event loop may be the one that is busy).
class PeakResident {
public:
    PeakResident() : _sampler([this] {
        while (!_stop) {
            const double now = bench::residentMiB();
            double seen = _peak.load();
            while (now > seen && !_peak.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    ~PeakResident() {
        _stop = true;
        _sampler.join();
    }
    double peak() const { return _peak.load(); }

private:
    std::atomic<bool> _stop{false};
    std::atomic<double> _peak{0};
    std::thread _sampler;
};

void BM_ImportEndToEnd(benchmark::State& state) {
    Stack& s = stack();
    // Settled before the first import: the stack is up and its start-up garbage is gone.
    bench::spinUntil([] { return false; }, 300);
    const double before = bench::residentMiB();
    PeakResident peak;
    bench::StallMeter stalls;
    bench::PaintCounter painted;
    qApp->installEventFilter(&painted);
    double longest = 0;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        const QString url = s.server.url(s.next++);
        QGuiApplication::clipboard()->setText(url);
        startDetached(s.container->read(appSheetsProvider)->showAddProfile());
        if (!bench::spinUntil([&] { return s.clipboardButton() != nullptr; }, 10'000)) {
            state.SkipWithError("the add sheet did not open");
            return;
        }
        bench::spinUntil([] { return false; }, 400);  // its opening has ended
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        stalls.start();
        s.clipboardButton()->click();
        const bool done = bench::spinUntilSettled(painted, [&] {
            return s.activeUrl() == std::optional<QString>(url) && s.window->overlayLayer()->panels().empty();
        });
        times.push_back(ms(t));
        longest = std::max(longest, stalls.longestMs());
        if (!done) {
            state.SkipWithError("the import did not end with the new profile active and the sheet closed");
            return;
        }
    }
    // What the import gives back is given back on a worker once its releases have been quiet for a
    // moment (at most a second after the first): what stays is read after two seconds at rest.
    bench::spinUntil([] { return false; }, 2000);
    bench::reportTimes(state, times, "import of 100,000 links through the add sheet, end to end", "imports");
    state.counters["rss_before_mb"] = before;
    state.counters["peak_growth_mb"] = peak.peak() - before;
    state.counters["kept_mb"] = bench::residentMiB() - before;
    bench::reportPageFigures(state, longest);
    qApp->removeEventFilter(&painted);
}
BENCHMARK(BM_ImportEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printStages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stackHolder().reset();
    return 0;
}
