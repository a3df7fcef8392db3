#pragma once

#include "tavrikcore/core_client.h"

#include "v2/tcore/core.pb.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <expected>
#include <memory>

namespace zarvo {

// The three folders handed to the native core.
struct CoreDirectories {
    QString baseDir;
    QString workingDir;
    QString tempDir;
};

// A failure of the core entry itself, as opposed to the core's own set-up text.
struct CoreInterfaceError {
    enum class Kind {
        unassignedClient,   // a client was read before a successful set-up
        libraryUnavailable, // the library file is missing or cannot be loaded
        entryFailed,        // no "setup" symbol, or no result
        probeFailed,        // the core did not answer after its set-up
        foreignListener,    // another program holds the core's port (or its owner cannot be checked), or the
                            // listener refused the probe
    };
    Kind kind;
    QString message;

    QString toString() const { return message; }
    bool operator==(const CoreInterfaceError&) const = default;
};

// Access to the native core: its set-up, and the gRPC clients of "tcore.Core" for everything after.
class CoreInterface {
public:
    // The core's set-up text ("" when ready), or a failure of the entry itself.
    using SetupResult = std::expected<QString, CoreInterfaceError>;
    template <class T>
    using Result = std::expected<T, CoreInterfaceError>;

    virtual ~CoreInterface() = default;

    virtual QCoro::Task<SetupResult> setup(CoreDirectories directories, bool debug) = 0;
    virtual bool stop() = 0;

    // The background core's state, at once: on this build it is the core that `setup` prepared, so
    // it is always a started core.
    tcore::CoreInfoResponse setupBackground() const;

    // Both fail with an unassigned-client error before the first successful set-up.
    Result<std::shared_ptr<CoreClient>> fgClient() const;
    Result<std::shared_ptr<CoreClient>> bgClient() const;
    // Whether both clients are the same; reads both, so it fails before the first set-up.
    Result<bool> isSingleChannel() const;
    bool isInitialized() const { return _clients->bg != nullptr; }

protected:
    struct Clients {
        std::shared_ptr<CoreClient> fg;
        std::shared_ptr<CoreClient> bg;
    };
    // Shared with running set-ups, which assign it when they succeed.
    std::shared_ptr<Clients> _clients = std::make_shared<Clients>();
};

}  // namespace zarvo
