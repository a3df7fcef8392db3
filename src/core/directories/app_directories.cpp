/*
 * Works out the app's folders and creates them before handing out their paths. PlatformFolders
 * comes from the system or from subfolders of a given root, and AppDirectories makes the folders
 * it names or throws. The app's own folders go through the owner-only helper, the temporary one
 * through a plain mkpath.
 */
#include "core/directories/app_directories.h"

#include "core/directories/owner_only.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace zarvo {

namespace {
void ensureFolder(const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("the platform gave no folder");
    // mkpath also succeeds when the folder already exists, so repeated starts pass.
    if (!QDir().mkpath(path)) throw std::runtime_error("cannot create folder [" + path.toStdString() + "]");
}

// A folder of the app's own: 0700, and closed to others with everything in it when an earlier
// install left it open.
void ensureOwnFolder(const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("the platform gave no folder");
    if (!owner_only::makeFolder(path))
        throw std::runtime_error("cannot create folder [" + path.toStdString() + "] for this user only");
}
}  // namespace

PlatformFolders PlatformFolders::fromSystem() {
    // Qt builds this path from the organisation and application names, so these must be set before
    // the call. Support and library share this one folder here, whereas under() keeps them apart.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return PlatformFolders{data, data, QDir::tempPath()};
}

PlatformFolders PlatformFolders::under(const QString& root) {
    QDir dir(root);
    return PlatformFolders{dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("library")),
                           dir.filePath(QStringLiteral("tmp"))};
}

const state::Provider<PlatformFolders> platformFoldersProvider(QStringLiteral("platformFoldersProvider"),
                                                               state::Lifetime::keepAlive,
                                                               [](state::Ref&) { return PlatformFolders::fromSystem(); });

QString AppDirectories::toString() const {
    // The three-argument arg() fills every place in one pass, so a "%1" inside a path stays as it
    // is.
    return QStringLiteral("AppDirectories(baseDir: %1, tempDir: %2, workingDir: %3)").arg(baseDir, tempDir, workingDir);
}

AppDirectories AppDirectories::create(const PlatformFolders& folders) {
    // Base and working directory are the same path, so the second ensureOwnFolder call meets a
    // folder that already exists.
    AppDirectories dirs{folders.applicationSupport, folders.temporary, folders.applicationSupport};
    ensureOwnFolder(dirs.baseDir);
    ensureOwnFolder(dirs.workingDir);
    // The system's temporary folder is everybody's: it is only made when missing.
    ensureFolder(dirs.tempDir);
    return dirs;
}

QString AppDirectories::getDatabaseDirectory(const PlatformFolders& folders) {
    ensureOwnFolder(folders.library);
    return folders.library;
}

const state::FutureProvider<AppDirectories> appDirectoriesProvider(
    QStringLiteral("appDirectoriesProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<AppDirectories> {
        const PlatformFolders folders = ref.watch(platformFoldersProvider);
        co_return AppDirectories::create(folders);
    });

}  // namespace zarvo
