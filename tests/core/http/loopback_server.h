#pragma once

#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::test {

// A cpp-httplib server on a free loopback port, served from its own thread for the life of the
// object. Handlers run on the server's threads: what they record is guarded by `mutex`.
class LoopbackServer {
public:
    LoopbackServer() {
        // One request per connection: a connection kept open would hold the server's shutdown.
        _server.set_keep_alive_max_count(1);
        _port = _server.bind_to_any_port("127.0.0.1");
    }
    ~LoopbackServer() {
        release = true;
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }

    httplib::Server& server() { return _server; }
    // Starts serving; call after the handlers are set. Returns once the server accepts
    // connections: a server stopped before its loop ran would never see the stop and keep the
    // destructor waiting for its thread.
    void start() {
        _thread = std::thread([this] { _server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !_server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int port() const { return _port; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path); }

    // A request as the server saw it.
    struct Seen {
        std::string target;
        std::multimap<std::string, std::string, httplib::detail::ci> headers;
        std::string header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool has(const std::string& name) const { return headers.find(name) != headers.end(); }
    };
    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        seen.push_back(Seen{request.target, request.headers});
    }
    std::vector<Seen> requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }

    std::mutex mutex;
    std::vector<Seen> seen;
    // Set when the test ends: handlers that stall stop stalling.
    std::atomic<bool> release = false;

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
};

}  // namespace zarvo::test
