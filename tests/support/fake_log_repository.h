#pragma once

// The core's log stream, faked for tests and pictures: one listener, fed by the test.

#include "features/log/data/log_repository.h"

#include <optional>
#include <vector>

namespace zarvo::test {

class FakeLogRepository final : public LogRepository {
public:
    // Set: what a new listener gets at once, as the core's buffer replays on listening.
    std::optional<std::vector<LogEntity>> replay;

    QCoro::Task<LogResult<void>> init() override { co_return LogResult<void>{}; }
    CoreStream<LogResult<LogSnapshot>> watchLogs() override {
        return CoreStream<LogResult<LogSnapshot>>([this](StreamObserver<LogResult<LogSnapshot>> o) {
            observer = std::move(o);
            if (replay) publish(*replay);
            return state::Subscription([this] { observer = {}; });
        });
    }
    QCoro::Task<LogResult<void>> clearLogs() override { co_return LogResult<void>{}; }
    void publish(std::vector<LogEntity> entries) {
        if (observer.onData) observer.onData(LogSnapshot::of(std::move(entries)));
    }
    StreamObserver<LogResult<LogSnapshot>> observer;
};

}  // namespace zarvo::test
