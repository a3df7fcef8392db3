#pragma once

// Loopback pieces of the profile tests: fixtures, a server of subscriptions, and waiting for tasks.

#include "core/http/loopback_server.h"
#include "support/test_env.h"

#include <QFile>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::test {

inline QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(ZARVO_TEST_FIXTURES "/profiles/") + name);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll();
}

// Runs a task on the event loop until it yields or the time runs out.
template <class T>
std::optional<T> awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto out = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> into) -> QCoro::Task<> {
        *into = co_await std::move(t);
    }(std::move(task), out);
    waitUntil([&] { return out->has_value(); }, timeout);
    return *out;
}

inline bool awaitDone(QCoro::Task<> task, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<> t, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        co_await std::move(t);
        *flag = true;
    }(std::move(task), done);
    return waitUntil([&] { return *done; }, timeout);
}

// Serves subscriptions from a table of paths, from the server's own thread.
class SubscriptionServer {
public:
    struct Route {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool stall = false;  // answers only when the test ends (a server that never answers)
        // Sends the body one byte every 20 ms, again and again, for 8 s at most (or until the test
        // ends): a server that keeps every wait short but never finishes in time.
        bool trickle = false;
    };

    SubscriptionServer() {
        _server.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            _server.record(request);
            std::optional<Route> route;
            {
                std::lock_guard lock(_server.mutex);
                if (auto it = _routes.find(request.path); it != _routes.end()) route = it->second;
            }
            if (!route) {
                response.status = 404;
                response.set_content("Not Found", "text/plain");
                return;
            }
            if (route->stall) {
                for (int i = 0; i < 300 && !_server.release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return;
            }
            response.status = route->status;
            for (const auto& [name, value] : route->headers) response.headers.emplace(name, value);
            if (route->trickle && !route->body.empty()) {
                response.set_chunked_content_provider("text/plain; charset=utf-8", [this, body = route->body](size_t offset, httplib::DataSink& sink) {
                    if (_server.release || offset >= 400) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return sink.write(&body[offset % body.size()], 1);
                });
                return;
            }
            response.set_content(route->body, "text/plain; charset=utf-8");
        });
        _server.start();
    }

    void serve(const std::string& path, Route route) {
        std::lock_guard lock(_server.mutex);
        _routes[path] = std::move(route);
    }
    void serve(const std::string& path, const QByteArray& body,
               std::vector<std::pair<std::string, std::string>> headers = {}) {
        serve(path, Route{200, std::move(headers), body.toStdString(), false});
    }
    QString url(const QString& path) const { return _server.url(path); }
    LoopbackServer& raw() { return _server; }
    std::size_t hits(const std::string& path) {
        std::size_t n = 0;
        for (const auto& seen : _server.requests())
            if (seen.target.rfind(path, 0) == 0) ++n;
        return n;
    }

private:
    // The routes outlive the server: its threads, which read them, are joined when it is destroyed.
    std::map<std::string, Route> _routes;
    LoopbackServer _server;
};

}  // namespace zarvo::test
