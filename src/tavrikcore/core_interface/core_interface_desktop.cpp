/*
 * Brings the core up inside this process and publishes one client for it. Set-up asks who owns the
 * port, greets the listener if it belongs to this process, and enters the native library only when
 * no answer comes; then it checks the owner and greets again before assigning the clients. The
 * secret and the opened libraries are process-wide statics, so separate instances share them.
 */
#include "tavrikcore/core_interface/core_interface_desktop.h"

#include "tavrikcore/core_interface/random_password.h"
#include "tavrikcore/core_interface/tavrik_core_native_library.h"
#include "tavrikcore/hello_client.h"

#include <QCoreApplication>

#include <map>

namespace zarvo {

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

hello::HelloRequest helloRequest() {
    hello::HelloRequest request;
    request.set_name("test");
    return request;
}

CoreInterfaceError error(CoreInterfaceError::Kind kind, QString message) {
    return CoreInterfaceError{kind, std::move(message)};
}

}  // namespace

CoreInterfaceDesktop::CoreInterfaceDesktop(Options options) : _options(std::move(options)) {
    // An empty path stands for the default one. Working that out needs the QCoreApplication to
    // exist already, since applicationDirPath depends on it.
    if (_options.libraryPath.isEmpty()) _options.libraryPath = defaultLibraryPath();
}

QString CoreInterfaceDesktop::libraryFileName() { return QStringLiteral("libtavrik-core.so"); }

QString CoreInterfaceDesktop::defaultLibraryPath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + libraryFileName();
}

const std::string& CoreInterfaceDesktop::secret() {
    // Drawn once per process, so that a repeated set-up, even from another instance, presents the
    // same secret the running core was given.
    static const std::string value = generateRandomPassword(kSecretLength).toStdString();
    return value;
}

std::expected<TavrikCoreNativeLibrary*, QString> CoreInterfaceDesktop::nativeLibrary(const QString& path) {
    static std::map<QString, std::unique_ptr<TavrikCoreNativeLibrary>> opened;
    // A path opened before yields the same object, with its resolved entry. The pointer is
    // borrowed: the map owns the library and no code here erases an entry.
    if (auto found = opened.find(path); found != opened.end()) return found->second.get();
    log::Logger(QStringLiteral("TavrikCoreFFI")).debug(QStringLiteral("tavrik-core native libs path: \"%1\"").arg(path));
    auto library = TavrikCoreNativeLibrary::open(path);
    // A failed open is not stored, so the next set-up tries the file again.
    if (!library) return std::unexpected(library.error());
    return opened.emplace(path, std::move(*library)).first->second.get();
}

QCoro::Task<CoreInterface::SetupResult> CoreInterfaceDesktop::setup(CoreDirectories directories, bool debug) {
    // Everything the coroutine needs after its first suspension is copied here.
    const auto log = logger();
    const auto options = _options;
    // Holding the shared Clients object, not reaching it through this, gives the final assignment
    // a valid target even if the interface is destroyed while a probe is awaited.
    const auto clients = _clients;
    const std::string& key = secret();
    const QString address = kLoopback + QLatin1Char(':') + QString::number(options.port);

    // The secret travels with every probe: it goes only to a listener of this process.
    auto listenerOf = [&options]() -> std::expected<LoopbackListener, CoreInterfaceError> {
        const auto found = options.listenerCheck(options.port);
        const QString port = QString::number(options.port);
        if (!found)
            return std::unexpected(error(CoreInterfaceError::Kind::foreignListener,
                                         QStringLiteral("the owner of the listener on the core's port %1 cannot be "
                                                        "checked: %2")
                                             .arg(port, found.error())));
        if (*found == LoopbackListener::foreign)
            return std::unexpected(error(CoreInterfaceError::Kind::foreignListener,
                                         QStringLiteral("another program listens on the core's port %1; close it "
                                                        "and try again")
                                             .arg(port)));
        // Anything but foreign is passed on, including none, which the caller must tell apart from
        // ours.
        return *found;
    };
    const auto listener = listenerOf();
    if (!listener) co_return std::unexpected(listener.error());

    // Each probe gets a connection of its own, so the second one is not held back by the
    // first one's refused connection.
    CallOptions probeOptions;
    probeOptions.timeout = options.probeTimeout;
    // Starts out as a failure, so that a port without a listener takes the same branch as a probe
    // that got no answer: on to the library.
    GrpcResult<hello::HelloResponse> probe =
        std::unexpected(GrpcError{int(grpc::StatusCode::UNAVAILABLE), QStringLiteral("nothing listens")});
    if (*listener == LoopbackListener::ours) {
        HelloClient prober(CoreChannel::openFresh(kLoopback, options.port, key));
        auto probing = prober.sayHello(helloRequest(), probeOptions);
        probe = co_await probing;
    }
    if (probe) {
        // The running core is reused as it is: the directories and the debug flag of this call
        // have no effect.
        log.info(QStringLiteral("core is already started!"));
    } else if (probe.error().is(grpc::StatusCode::UNAUTHENTICATED)) {
        // Only a refusal of the secret stops here; any other probe failure, a timeout included,
        // goes on to the library.
        co_return std::unexpected(error(CoreInterfaceError::Kind::foreignListener,
                                        QStringLiteral("another program listens on the core's address %1 and refused "
                                                       "this application; close it and try again")
                                            .arg(address)));
    } else {
        auto library = nativeLibrary(options.libraryPath);
        if (!library) co_return std::unexpected(error(CoreInterfaceError::Kind::libraryUnavailable, library.error()));
        // The entry runs synchronously and holds up the calling thread until it returns; only the
        // probes suspend the coroutine.
        auto result = (*library)->setup(directories.baseDir.toUtf8(), directories.workingDir.toUtf8(),
                                        directories.tempDir.toUtf8(), 3, address.toUtf8(),
                                        QByteArray::fromStdString(key), debug);
        if (!result) co_return std::unexpected(error(CoreInterfaceError::Kind::entryFailed, result.error()));
        // The core's own complaint travels as a value, not as an error, so a caller must also
        // check that the text is empty. The clients stay as they were.
        if (!result->isEmpty()) co_return *result;

        // The owner is looked up again because the first answer predates the library call. Finding
        // no listener is a failure now, whereas before the set-up it was the case that led here.
        const auto served = listenerOf();
        if (!served) co_return std::unexpected(served.error());
        if (*served != LoopbackListener::ours)
            co_return std::unexpected(error(CoreInterfaceError::Kind::probeFailed,
                                            QStringLiteral("the core does not listen on its port %1 after its set-up")
                                                .arg(options.port)));
        HelloClient again(CoreChannel::openFresh(kLoopback, options.port, key));
        auto probingAgain = again.sayHello(helloRequest(), probeOptions);
        auto second = co_await probingAgain;
        // Unlike after the first probe, the status makes no difference here: a refusal is reported
        // as probeFailed too.
        if (!second)
            co_return std::unexpected(error(CoreInterfaceError::Kind::probeFailed,
                                            QStringLiteral("the core did not answer after its set-up: ") +
                                                second.error().toString()));
        log.info(QString::fromStdString(second->ShortDebugString()));
    }

    // The core channel goes to the same loopback address that answered the probe.
    auto client = std::make_shared<CoreClient>(CoreChannel::open(kLoopback, options.port, key));
    // Assigned last and with no suspension in between, so a failed set-up leaves earlier clients
    // in place. Storing the same pointer twice is what makes isSingleChannel true.
    clients->fg = client;
    clients->bg = client;
    co_return QString();
}

}  // namespace zarvo
