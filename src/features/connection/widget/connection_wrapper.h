#pragma once

#include "core/state/container.h"

#include <QObject>

namespace zarvo {

// Keeps the connection state machine alive while the app view lives, so that the core's status
// stream, the reconnect on a change of the active profile or of the options and the disconnect
// when the last profile goes work before any page that shows the connection is opened. It shows
// nothing.
class ConnectionWrapper : public QObject {
    Q_OBJECT
public:
    ConnectionWrapper(state::Container& container, QObject* parent);
};

}  // namespace zarvo
