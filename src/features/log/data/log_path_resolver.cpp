/*
 * Leaves both log files present and empty in the working folder; the first step that fails throws,
 * so the steps after it do not run.
 */
#include "features/log/data/log_path_resolver.h"

#include "core/directories/app_directories.h"
#include "core/directories/owner_only.h"

#include <QFile>

#include <stdexcept>

namespace zarvo {

namespace {
void emptyFile(const QString& path) {
    QFile file(path);
    // The permissions passed to open() apply only to a file it creates, so setPermissions() sets
    // them on one that already existed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, owner_only::kFile) || !file.setPermissions(owner_only::kFile))
        throw std::runtime_error("cannot empty [" + path.toStdString() + "]: " + file.errorString().toStdString());
}
}  // namespace

void LogPathResolver::prepareFiles() const {
    if (!QDir().mkpath(directory)) throw std::runtime_error("cannot create folder [" + directory.toStdString() + "]");
    emptyFile(coreFile());
    emptyFile(appFile());
}

const state::Provider<LogPathResolver> logPathResolverProvider(
    QStringLiteral("logPathResolverProvider"), state::Lifetime::keepAlive, [](state::Ref& ref) {
        const auto dirs = ref.watch(appDirectoriesProvider);
        return LogPathResolver{dirs.requireValue().workingDir};
    });

}  // namespace zarvo
