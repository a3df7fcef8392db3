#include "core/directories/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <sys/stat.h>

namespace zarvo::owner_only {

namespace fs = std::filesystem;

namespace {
// Clears the group and other bits of one entry that is not a link.
bool closeEntry(const fs::path& path) {
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode) || (info.st_mode & 077) == 0) return true;
    return ::chmod(path.c_str(), info.st_mode & 07700) == 0;
}
}  // namespace

bool closeToOthers(const QString& path) {
    const fs::path root = QFile::encodeName(path).toStdString();
    bool closed = closeEntry(root);
    std::error_code failure;
    // Not following links: only the app's own entries are changed.
    for (fs::recursive_directory_iterator it(root, failure), end; !failure && it != end; it.increment(failure))
        closed = closeEntry(it->path()) && closed;
    return closed && !failure;
}

bool makeFolder(const QString& path) {
    if (!QDir().mkpath(path)) return false;
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    if ((info.st_mode & 077) != 0) (void)closeToOthers(path);
    return QFile::setPermissions(path, kFolder);
}

bool tightenFile(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return QFile::setPermissions(path, kFile);
}

}  // namespace zarvo::owner_only
