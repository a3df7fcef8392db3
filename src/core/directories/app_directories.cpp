#include "core/directories/app_directories.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace zarvo {

namespace {
void ensureFolder(const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("the platform gave no folder");
    if (!QDir().mkpath(path)) throw std::runtime_error("cannot create folder [" + path.toStdString() + "]");
}
}  // namespace

PlatformFolders PlatformFolders::fromSystem() {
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
    return QStringLiteral("AppDirectories(baseDir: %1, tempDir: %2, workingDir: %3)").arg(baseDir, tempDir, workingDir);
}

AppDirectories AppDirectories::create(const PlatformFolders& folders) {
    AppDirectories dirs{folders.applicationSupport, folders.temporary, folders.applicationSupport};
    ensureFolder(dirs.baseDir);
    ensureFolder(dirs.workingDir);
    ensureFolder(dirs.tempDir);
    return dirs;
}

QString AppDirectories::getDatabaseDirectory(const PlatformFolders& folders) {
    ensureFolder(folders.library);
    return folders.library;
}

const state::FutureProvider<AppDirectories> appDirectoriesProvider(
    QStringLiteral("appDirectoriesProvider"), state::Lifetime::keepAlive,
    [](state::Ref& ref) -> QCoro::Task<AppDirectories> {
        const PlatformFolders folders = ref.watch(platformFoldersProvider);
        co_return AppDirectories::create(folders);
    });

}  // namespace zarvo
