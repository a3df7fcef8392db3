#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

#include <expected>
#include <memory>

namespace zarvo {

// The opened native core library and its C entry
//   char* setup(char* baseDir, char* workingDir, char* tempDir, int mode, char* listenAddress,
//               char* secret, long long reserved, unsigned char debug);
// The library stays loaded until the process ends.
class TavrikCoreNativeLibrary {
public:
    using SetupFunction = char* (*)(char*, char*, char*, int, char*, char*, long long, unsigned char);

    // Opens the library file at an absolute path; a relative path is refused, so the loader never
    // searches its usual places or the current directory.
    static std::expected<std::unique_ptr<TavrikCoreNativeLibrary>, QString> open(const QString& absolutePath);

    // Calls `setup` with the given values and the constant 0 for the 64-bit argument. The text
    // buffers are allocated for the call and deliberately never released: the core may keep
    // pointers into them for the life of the process. Yields the core's result text (empty on
    // success), or an error when the symbol is missing or the result pointer is null.
    std::expected<QString, QString> setup(const QByteArray& baseDir, const QByteArray& workingDir,
                                          const QByteArray& tempDir, int mode, const QByteArray& listenAddress,
                                          const QByteArray& secret, bool debug);

    const QString& path() const { return _path; }

private:
    explicit TavrikCoreNativeLibrary(QString path);

    QString _path;
    QLibrary _library;
    SetupFunction _setup = nullptr;  // looked up on the first call, then kept
};

}  // namespace zarvo
