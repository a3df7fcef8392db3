#include "tavrikcore/grpc/main_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

#include <deque>
#include <mutex>

namespace zarvo {

namespace {

// The receiver of handed-over work: an object of the main thread that is never deleted, so a
// gRPC thread may still post to it while the application object is being torn down at exit.
QObject* mainThreadReceiver() {
    static QObject* receiver = []() -> QObject* {
        auto* app = QCoreApplication::instance();
        if (!app) return nullptr;
        auto* object = new QObject();
        object->moveToThread(app->thread());
        return object;
    }();
    return receiver;
}

// Handed-over work waits in one queue, run in order by a single posted event: a busy stream (the
// core's log at tens of thousands of lines a second) costs one event per turn of the event loop,
// not one per message. A turn runs the queue for a few milliseconds at most and leaves the rest to
// the next one, so timers and painting keep their pace however fast the work comes.
class MainThreadQueue {
public:
    static constexpr qint64 kTurnBudgetMs = 4;

    void post(QObject* receiver, std::function<void()> fn) {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(std::move(fn));
            if (_drainPosted) return;
            _drainPosted = true;
        }
        QMetaObject::invokeMethod(receiver, [this, receiver] { drain(receiver); }, Qt::QueuedConnection);
    }

private:
    // Main thread. Takes the whole queue at once (the gRPC threads keep adding meanwhile) and runs
    // it in order; what the turn had no time for waits in `_running`, ahead of anything added
    // later. No code run here starts an event loop of its own (the app has none), so one drain at
    // a time runs the queue.
    void drain(QObject* receiver) {
        QElapsedTimer turn;
        turn.start();
        while (true) {
            if (_running.empty()) {
                std::lock_guard lock(_mutex);
                if (_queue.empty()) {
                    _drainPosted = false;
                    return;
                }
                _running.swap(_queue);
            }
            auto fn = std::move(_running.front());
            _running.pop_front();
            fn();
            if (turn.elapsed() >= kTurnBudgetMs) break;
        }
        // Out of time: the next turn goes on.
        QMetaObject::invokeMethod(receiver, [this, receiver] { drain(receiver); }, Qt::QueuedConnection);
    }

    std::mutex _mutex;
    std::deque<std::function<void()>> _queue;
    bool _drainPosted = false;
    // Main thread only.
    std::deque<std::function<void()>> _running;
};

}  // namespace

void postToMainThread(std::function<void()> fn) {
    static MainThreadQueue* queue = new MainThreadQueue();  // never deleted, as the receiver
    if (auto* receiver = mainThreadReceiver()) queue->post(receiver, std::move(fn));
}

}  // namespace zarvo
