#pragma once

#include "core/logger/logger.h"
#include "tavrikcore/core_interface/core_interface.h"
#include "core/net/loopback_listener.h"

#include <QString>

#include <chrono>

namespace zarvo {

class TavrikCoreNativeLibrary;

// The desktop core: a native library loaded into this process, whose `setup` starts the core's
// gRPC server on 127.0.0.1. One client on one channel serves as both the foreground and the
// background client.
class CoreInterfaceDesktop final : public CoreInterface, private log::InfraLogger<CoreInterfaceDesktop> {
public:
    static constexpr quint16 kDefaultPort = 17078;
    static constexpr int kSecretLength = 100;

    struct Options {
        quint16 port = kDefaultPort;
        // Absolute path of the core library; by default the file beside the executable.
        QString libraryPath;
        // Time limit of each hello probe.
        std::chrono::milliseconds probeTimeout = std::chrono::seconds(2);
        // Who listens on the port; the secret only ever goes to a listener of this process.
        LoopbackListenerCheck listenerCheck = loopbackListenerOf;
    };

    explicit CoreInterfaceDesktop(Options options);

    quint16 port() const { return _options.port; }
    const Options& options() const { return _options; }

    // Probes the core; when it is not serving, loads the library (once per process and path) and
    // calls its `setup`, then probes again. Every probe and call carries the per-launch secret, so
    // before each probe the port's listener must be a socket of this process: a listener of any
    // other process, or one that refuses the secret, is never taken for the core.
    QCoro::Task<SetupResult> setup(CoreDirectories directories, bool debug) override;
    // Does nothing: the core is stopped over gRPC.
    bool stop() override { return false; }

    // The library file name on this platform, and its default path beside the executable.
    static QString libraryFileName();
    static QString defaultLibraryPath();

private:
    // The per-launch secret, drawn on first use and kept in memory only.
    static const std::string& secret();
    // The opened library for `path`, loaded on first use.
    static std::expected<TavrikCoreNativeLibrary*, QString> nativeLibrary(const QString& path);

    Options _options;
};

}  // namespace zarvo
