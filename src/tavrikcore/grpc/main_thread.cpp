#include "tavrikcore/grpc/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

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

}  // namespace

void postToMainThread(std::function<void()> fn) {
    if (auto* receiver = mainThreadReceiver()) {
        QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
    }
}

}  // namespace zarvo
