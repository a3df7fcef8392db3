#pragma once

// A loopback server that takes crash reports: it answers each path with the status set for it
// (200 unless set), keeps what it received, and can hold its answers until the test lets them go.

#include "core/http/loopback_server.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zarvo::test {

class CrashServer {
public:
    struct Report {
        std::string path;
        std::string contentType;
        std::string body;
        nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body); }
    };

    CrashServer() {
        _server.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            int status = 200;
            {
                std::lock_guard lock(_server.mutex);
                _reports.push_back(Report{request.path, request.get_header_value("Content-Type"), request.body});
                if (auto it = _statuses.find(request.path); it != _statuses.end()) status = it->second;
            }
            ++arrived;
            for (int i = 0; i < 1000 && hold && !_server.release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            response.status = status;
            response.set_content("{}", "application/json");
        });
        _server.start();
    }

    void answer(const std::string& path, int status) {
        std::lock_guard lock(_server.mutex);
        _statuses[path] = status;
    }
    // The address of a subscription under `prefix` ("/a" gives ".../a/zarvo/<key>").
    QString subscription(const QString& prefix, const QString& key = QStringLiteral("KEY1")) const {
        return _server.url(prefix + QStringLiteral("/zarvo/") + key);
    }
    std::vector<Report> reports() {
        std::lock_guard lock(_server.mutex);
        return _reports;
    }

    // While set, each answer waits until it is cleared (or the test ends).
    std::atomic<bool> hold = false;
    std::atomic<int> arrived = 0;

private:
    LoopbackServer _server;
    std::map<std::string, int> _statuses;
    std::vector<Report> _reports;
};

}  // namespace zarvo::test
