/*
 * Opens a shared library by absolute path and calls its C entry through a pointer resolved on
 * first use. Failures to open, resolve or get a reply come back as errors, while the entry's own
 * text is the value, so a successful result can still carry a complaint from the core.
 */
#include "tavrikcore/core_interface/tavrik_core_native_library.h"

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <vector>

namespace zarvo {

namespace {

// A NUL-terminated copy that lives as long as the process (see TavrikCoreNativeLibrary::setup),
// held in a list so that leak checkers see it as kept rather than lost.
char* keptCopy(const QByteArray& text) {
    // Growth of the vector moves the owning pointers, not the buffers, so addresses already handed
    // out stay valid. Each call adds a buffer, even for text seen before.
    static std::vector<std::unique_ptr<char[]>> kept;
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(text.size()) + 1);
    std::memcpy(buffer.get(), text.constData(), static_cast<size_t>(text.size()));
    buffer[static_cast<size_t>(text.size())] = '\0';
    return kept.emplace_back(std::move(buffer)).get();
}

}  // namespace

// Relies on _path being declared before _library: members are initialised in that order, and the
// parameter has been moved from by then.
TavrikCoreNativeLibrary::TavrikCoreNativeLibrary(QString path) : _path(std::move(path)), _library(_path) {}

std::expected<std::unique_ptr<TavrikCoreNativeLibrary>, QString> TavrikCoreNativeLibrary::open(
    const QString& absolutePath) {
    const QFileInfo info(absolutePath);
    if (!info.isAbsolute())
        return std::unexpected(QStringLiteral("the core library path is not absolute: \"%1\"").arg(absolutePath));
    if (!info.isFile())
        return std::unexpected(QStringLiteral("the core library is missing: \"%1\"").arg(absolutePath));
    // The constructor is private and out of reach for make_unique, hence the plain new.
    std::unique_ptr<TavrikCoreNativeLibrary> library(new TavrikCoreNativeLibrary(absolutePath));
    if (!library->_library.load())
        return std::unexpected(QStringLiteral("failed to load the core library: %1").arg(library->_library.errorString()));
    return library;
}

std::expected<QString, QString> TavrikCoreNativeLibrary::setup(const QByteArray& baseDir, const QByteArray& workingDir,
                                                               const QByteArray& tempDir, int mode,
                                                               const QByteArray& listenAddress, const QByteArray& secret,
                                                               bool debug) {
    if (!_setup) {
        _setup = reinterpret_cast<SetupFunction>(_library.resolve("setup"));
        if (!_setup) return std::unexpected(QStringLiteral("the core library has no \"setup\" function"));
    }
    // The argument order must match the library's own signature; after the cast the compiler can
    // check it only against SetupFunction.
    const char* result = _setup(keptCopy(baseDir), keptCopy(workingDir), keptCopy(tempDir), mode,
                                keptCopy(listenAddress), keptCopy(secret), 0, debug ? 1 : 0);
    if (!result) return std::unexpected(QStringLiteral("the core's setup returned no result"));
    return QString::fromUtf8(result);
}

}  // namespace zarvo
