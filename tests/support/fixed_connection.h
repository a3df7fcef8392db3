#pragma once

// The connection, faked for tests and pictures.

#include "features/connection/notifier/connection_notifier.h"

#include <utility>

namespace zarvo::test {

// The connection state machine held at one status.
class FixedConnection final : public ConnectionNotifier {
public:
    explicit FixedConnection(ConnectionStatus status) : _status(std::move(status)) {}
    QCoro::Task<ConnectionStatus> build(state::Ref&) override { co_return _status; }

private:
    ConnectionStatus _status;
};

}  // namespace zarvo::test
