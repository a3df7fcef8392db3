/*
 * Wires the database into the provider system: the watched platform folders give the directory for
 * its file, and their temporary folder is handed over along with the path.
 */
#include "core/db/db_provider.h"

#include "core/directories/app_directories.h"

#include <QDir>

namespace zarvo {

const state::Provider<std::shared_ptr<db::Db>> dbProvider(
    QStringLiteral("dbProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const PlatformFolders folders = ref.watch(platformFoldersProvider);
        const QString directory = AppDirectories::getDatabaseDirectory(folders);
        return std::make_shared<db::Db>(QDir(directory).filePath(QString::fromLatin1(db::Db::fileName)), folders.temporary);
    });

}  // namespace zarvo
