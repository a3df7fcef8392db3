#pragma once

#include "tavrikcore/grpc/core_channel.h"
#include "tavrikcore/grpc/grpc_error.h"
#include "tavrikcore/grpc/main_thread.h"
#include "utils/background_release.h"

#include <google/protobuf/arena.h>
#include <grpcpp/support/client_callback.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace zarvo {

// What a stream whose reader falls behind delivers: every message in order (a log), or only the
// newest one (a stream of whole states, such as the outbound groups: a state the main thread has
// not taken yet is replaced by the next, freed on gRPC's thread, so at most one waits however
// large and however fast they come).
enum class StreamDelivery { every, newest };

// What a server stream delivers, always on the Qt main thread and in order: its messages (all, or
// the newest, see `StreamDelivery`), then either the end (the server closed the stream) or the
// error that ended it. Nothing arrives after the subscription was cancelled. A message is handed over, not copied: large outbound lists cost
// the main thread nothing but their delivery. A stream of every message that runs faster than the
// main thread is read no further while many messages wait for it there, so memory stays bounded
// and the server (which keeps what it could not send) decides what a slow reader loses.
template <class Response>
struct StreamHandlers {
    std::function<void(Response)> onData;
    std::function<void(const GrpcError&)> onError;
    std::function<void()> onDone;
};

// How a stream's messages are read and what each becomes, on gRPC's thread, before it is
// delivered. By default each message is read into the call's own message and handed over whole.
// With `onArena`, each is read into an arena of its own (its thousands of parts allocated
// together), `take` makes the delivered value of it (it must not keep pointers into the message),
// and the arena is freed on a worker at once, with the heap trimmed after it.
template <class Response, class Delivered>
struct StreamReading {
    std::function<Delivered(Response&)> take;
    bool onArena = false;
};

namespace detail {

// The part of a running stream that its subscription handle sees. Its flags and handlers are
// touched only on the main thread.
class StreamCallBase {
public:
    virtual ~StreamCallBase() = default;
    void cancel();
    bool isActive() const { return !_cancelled && !_ended; }

protected:
    // Main thread, once, when the subscription is cancelled.
    virtual void stopReading() {}

    std::unique_ptr<grpc::ClientContext> _context;
    bool _cancelled = false;
    bool _ended = false;
};

template <class Request, class Response, class Delivered = Response>
class StreamCall final : public StreamCallBase,
                         public grpc::ClientReadReactor<Response>,
                         public std::enable_shared_from_this<StreamCall<Request, Response, Delivered>> {
public:
    StreamCall(std::unique_ptr<grpc::ClientContext> context, Request request, StreamHandlers<Delivered> handlers,
               StreamDelivery delivery, StreamReading<Response, Delivered> reading = {})
        : _request(std::move(request)), _handlers(std::move(handlers)), _delivery(delivery), _reading(std::move(reading)) {
        _context = std::move(context);
        if constexpr (std::is_same_v<Delivered, Response>)
            if (!_reading.take) _reading.take = [](Response& message) -> Delivered { return std::move(message); };
        nextTarget();
    }

    // Reading pauses while this many deliveries wait for the main thread and resumes when they
    // are down to the second figure.
    static constexpr int kPauseAt = 512;
    static constexpr int kResumeAt = 256;

    template <class Invoke>
    void start(Invoke& invoke) {
        _self = this->shared_from_this();  // released when gRPC is done with the call
        invoke(_context.get(), &_request, static_cast<grpc::ClientReadReactor<Response>*>(this));
        // Reads are also started from the main thread (on resuming), outside gRPC's reactions:
        // the hold keeps the call open until reading is over for good.
        this->AddHold();
        this->StartRead(_incoming);
        this->StartCall();
    }

    // gRPC thread.
    void OnReadDone(bool ok) override {
        if (!ok) {  // the stream is over; OnDone follows once the hold is gone
            releaseHold();
            return;
        }
        Delivered message = _reading.take(*_incoming);
        nextTarget();
        if (_delivery == StreamDelivery::newest) {
            keepNewest(std::move(message));
            this->StartRead(_incoming);
            return;
        }
        _pending.fetch_add(1);
        postToMainThread([self = this->shared_from_this(), message = std::move(message)]() mutable {
            self->deliver(std::move(message));
        });
        {
            std::lock_guard lock(_readMutex);
            if (_pending.load() >= kPauseAt) {
                _paused = true;
                return;
            }
        }
        this->StartRead(_incoming);
    }

    // gRPC thread; the last reaction.
    void OnDone(const grpc::Status& status) override {
        postToMainThread([self = this->shared_from_this(), status]() { self->end(status); });
        _self.reset();
    }

private:
    // gRPC thread (and the constructor): where the next message is read, empty. The message read
    // before it is freed here; its arena on a worker, with the heap trimmed after it.
    void nextTarget() {
        if (_reading.onArena) {
            _incoming = nullptr;
            if (_arena) releaseInBackground(std::move(_arena));
            _arena = std::make_unique<google::protobuf::Arena>(arenaOptions());
            _incoming = google::protobuf::Arena::CreateMessage<Response>(_arena.get());
            return;
        }
        _own = Response();
        _incoming = &_own;
    }

    // Blocks that grow to 1 MiB: a message of tens of thousands of parts takes a few dozen.
    static google::protobuf::ArenaOptions arenaOptions() {
        google::protobuf::ArenaOptions options;
        options.max_block_size = 1 << 20;
        return options;
    }

    // gRPC thread: the message read replaces the one still waiting, if any (freed here, after the
    // lock), else a delivery is posted for it.
    void keepNewest(Delivered message) {
        std::optional<Delivered> replaced;
        bool post = false;
        {
            std::lock_guard lock(_newestMutex);
            post = !_newest.has_value();
            if (!post) replaced = std::move(_newest);
            _newest = std::move(message);
        }
        if (post) postToMainThread([self = this->shared_from_this()] { self->deliverNewest(); });
    }

    // Main thread.
    void deliverNewest() {
        std::optional<Delivered> message;
        {
            std::lock_guard lock(_newestMutex);
            message.swap(_newest);
        }
        if (!message || !isActive() || !_handlers.onData) return;
        _handlers.onData(std::move(*message));
    }

    void deliver(Delivered message) {
        if (_pending.fetch_sub(1) - 1 <= kResumeAt) resumeReading();
        if (!isActive() || !_handlers.onData) return;
        _handlers.onData(std::move(message));
    }

    // Main thread.
    void resumeReading() {
        {
            std::lock_guard lock(_readMutex);
            if (!_paused || _stopped) return;
            _paused = false;
        }
        this->StartRead(_incoming);
    }

    // Main thread. A paused stream has no read that could end it: its hold goes now.
    void stopReading() override {
        bool release = false;
        {
            std::lock_guard lock(_readMutex);
            if (_stopped) return;
            _stopped = true;
            release = _paused;
            _paused = false;
        }
        if (release) releaseHold();
    }

    // Any thread; the hold is released once, outside the lock (gRPC may finish the call inside).
    void releaseHold() {
        {
            std::lock_guard lock(_readMutex);
            if (_holdReleased) return;
            _holdReleased = true;
        }
        this->RemoveHold();
    }

    void end(const grpc::Status& status) {
        if (!isActive()) return;
        _ended = true;
        if (status.ok()) {
            if (_handlers.onDone) _handlers.onDone();
        } else if (_handlers.onError) {
            _handlers.onError(GrpcError::fromStatus(status));
        }
    }

    Request _request;
    StreamHandlers<Delivered> _handlers;
    const StreamDelivery _delivery;
    StreamReading<Response, Delivered> _reading;
    // Where the next message is read: `_own`, or a message on `_arena`.
    Response _own;
    std::unique_ptr<google::protobuf::Arena> _arena;
    Response* _incoming = nullptr;
    std::mutex _newestMutex;
    std::optional<Delivered> _newest;  // newest delivery: the message waiting for the main thread
    std::shared_ptr<StreamCall> _self;
    std::atomic<int> _pending{0};  // deliveries posted and not yet run
    std::mutex _readMutex;         // guards the three flags below
    bool _paused = false;          // no read is started until the main thread catches up
    bool _stopped = false;         // cancelled: no read is started again
    bool _holdReleased = false;
};

}  // namespace detail

// The handle of one server stream. Cancelling it, or dropping it, ends the call and stops every
// delivery at once.
class StreamSubscription {
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<detail::StreamCallBase> call) : _call(std::move(call)) {}
    StreamSubscription(StreamSubscription&&) noexcept = default;
    StreamSubscription& operator=(StreamSubscription&& other) noexcept;
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    ~StreamSubscription();

    void cancel();
    // True until the stream ended, failed or was cancelled.
    bool isActive() const { return _call && _call->isActive(); }

private:
    std::shared_ptr<detail::StreamCallBase> _call;
};

// Starts a server-streaming call on gRPC's callback API. `invoke(context, request, reactor)`
// starts the method on a stub, for example `stub->async()->LogListener(context, request, reactor)`.
template <class Response, class Request, class Invoke>
StreamSubscription serverStream(const CoreChannel& channel, Request request, StreamHandlers<Response> handlers,
                                Invoke invoke, CallOptions options = {}, StreamDelivery delivery = StreamDelivery::every) {
    auto call = std::make_shared<detail::StreamCall<Request, Response>>(channel.newContext(options),
                                                                        std::move(request), std::move(handlers), delivery);
    call->start(invoke);
    return StreamSubscription(call);
}

// The same with each message read as `reading` says, delivering what its `take` makes of it.
template <class Response, class Delivered, class Request, class Invoke>
StreamSubscription serverStream(const CoreChannel& channel, Request request, StreamHandlers<Delivered> handlers,
                                Invoke invoke, StreamReading<Response, Delivered> reading, CallOptions options = {},
                                StreamDelivery delivery = StreamDelivery::every) {
    auto call = std::make_shared<detail::StreamCall<Request, Response, Delivered>>(
        channel.newContext(options), std::move(request), std::move(handlers), delivery, std::move(reading));
    call->start(invoke);
    return StreamSubscription(call);
}

}  // namespace zarvo
