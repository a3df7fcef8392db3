#pragma once

#include <grpcpp/support/server_callback.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrik_core {

// A server stream that many threads may push to. Messages are written one at a time in the order
// they were pushed; `finish` ends the stream after the queued messages went out. When gRPC is done
// with the call, `onDone` runs (to forget the writer) and the writer deletes itself.
// With a limit set, a reader that falls behind loses the oldest messages not yet sent rather than
// growing the queue without end; the one being written always goes out whole. A message pushed
// shared is queued shared: one list of tens of thousands of outbounds for every reader, not a copy
// each.
template <class T>
class StreamWriter final : public grpc::ServerWriteReactor<T> {
public:
    explicit StreamWriter(std::function<void(StreamWriter*)> onDone) : _onDone(std::move(onDone)) {}

    // At most `limit` messages wait (0: no limit).
    void setLimit(size_t limit) {
        std::lock_guard lock(_mutex);
        _limit = limit;
    }

    void push(const T& message) { push(std::make_shared<const T>(message)); }

    void push(std::shared_ptr<const T> message) {
        std::lock_guard lock(_mutex);
        if (_finishing) return;
        _queue.push_back(std::move(message));
        // The front is in flight while writing: drop the oldest after it.
        if (_limit > 0 && _queue.size() > _limit + (_writing ? 1 : 0)) _queue.erase(_queue.begin() + (_writing ? 1 : 0));
        if (!_writing) {
            _writing = true;
            this->StartWrite(_queue.front().get());
        }
    }

    void finish(const grpc::Status& status) {
        std::lock_guard lock(_mutex);
        if (_finishing) return;
        _finishing = true;
        _status = status;
        if (!_writing) this->Finish(_status);
    }

    void OnWriteDone(bool ok) override {
        std::lock_guard lock(_mutex);
        _queue.pop_front();
        if (ok && !_queue.empty()) {
            this->StartWrite(_queue.front().get());
            return;
        }
        _writing = false;
        _queue.clear();
        if (_finishing) {
            this->Finish(_status);
        } else if (!ok) {
            _finishing = true;
            this->Finish(grpc::Status::CANCELLED);
        }
    }

    void OnCancel() override { finish(grpc::Status::CANCELLED); }

    void OnDone() override {
        if (_onDone) _onDone(this);
        delete this;
    }

private:
    std::function<void(StreamWriter*)> _onDone;
    std::mutex _mutex;
    std::deque<std::shared_ptr<const T>> _queue;
    bool _writing = false;
    bool _finishing = false;
    size_t _limit = 0;
    grpc::Status _status;
};

}  // namespace tavrik_core
