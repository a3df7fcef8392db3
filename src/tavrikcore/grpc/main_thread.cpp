#include "tavrikcore/grpc/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zarvo {

void postToMainThread(std::function<void()> fn) {
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    }
}

}  // namespace zarvo
