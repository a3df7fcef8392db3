/*
 * Writes, reads and removes the JSON files of profiles in one folder, and reports each failure as
 * a text that names the path. Every operation on an id first asks the path resolver for the path
 * and stops with the resolver's error when the id is refused, so no file is touched then. Profile
 * files go through replaceFile, temporary files are written in place, and all removals share
 * removeIfPresent. insertProfileRow ties a written file to its database row.
 */
#include "features/profile/data/profile_files.h"

#include "core/directories/owner_only.h"
#include "features/profile/data/profile_data_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zarvo {

namespace {

ProfileFiles::Result replaceFile(const QString& path, const QByteArray& content) {
    // QSaveFile collects the content in a separate file and puts it in place of `path` on
    // commit(). Any return before that leaves the old profile file as it was.
    QSaveFile file(path);
    // The permissions are set before the first byte is written, so the content does not sit on
    // disk under wider ones in the meantime.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(owner_only::kFile))
        return std::unexpected(QStringLiteral("cannot write [") + path + QStringLiteral("]: ") + file.errorString());
    if (file.write(content) != content.size()) {
        // The text is taken before cancelWriting(), so that it still describes the failed write.
        const QString error = file.errorString();
        file.cancelWriting();
        return std::unexpected(QStringLiteral("cannot write [") + path + QStringLiteral("]: ") + error);
    }
    if (!file.commit())
        return std::unexpected(QStringLiteral("cannot write [") + path + QStringLiteral("]: ") + file.errorString());
    return {};
}

ProfileFiles::Result removeIfPresent(const QString& path) {
    QFile file(path);
    // exists() follows symbolic links and says false for one whose target is gone. The second test
    // catches such a link, so it is removed and not taken for an absent file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return {};
    if (!file.remove())
        return std::unexpected(QStringLiteral("cannot remove [") + path + QStringLiteral("]: ") + file.errorString());
    return {};
}

}  // namespace

ProfileFiles::Result ProfileFiles::ensureDirectory() const {
    if (owner_only::makeFolder(_paths.directory())) return {};
    return std::unexpected(QStringLiteral("cannot create [") + _paths.directory() + QLatin1Char(']'));
}

ProfileFiles::Result ProfileFiles::writeTemp(const QString& id, const QByteArray& content) const {
    const auto path = _paths.tempFile(id);
    if (!path) return std::unexpected(path.error());
    // Scratch content, removed after every add or update: written in place, without the sync to
    // disk that a replaced profile file gets.
    QFile file(*path);
    // The permissions given to open() apply when the file is created. A temporary file left from
    // an earlier run keeps its old ones, so they are set again before the content is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, owner_only::kFile) ||
        !file.setPermissions(owner_only::kFile) || file.write(content) != content.size())
        return std::unexpected(QStringLiteral("cannot write [") + file.fileName() + QStringLiteral("]: ") + file.errorString());
    return {};
}

ProfileFiles::Result ProfileFiles::writeProfile(const QString& id, const QByteArray& content) const {
    const auto path = _paths.file(id);
    if (!path) return std::unexpected(path.error());
    return replaceFile(*path, content);
}

std::expected<QString, QString> ProfileFiles::readProfile(const QString& id) const {
    const auto path = _paths.file(id);
    if (!path) return std::unexpected(path.error());
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read [") + file.fileName() + QStringLiteral("]: ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

ProfileFiles::Result ProfileFiles::removeTemp(const QString& id) const {
    const auto path = _paths.tempFile(id);
    if (!path) return std::unexpected(path.error());
    return removeIfPresent(*path);
}

ProfileFiles::Result ProfileFiles::removeLeftovers() const {
    const QDir folder(_paths.directory());
    Result outcome;
    // "a.tmp.json" and "a.json.part" match, "a.json" does not. Hidden adds names that begin with a
    // dot, and System adds links whose target is gone.
    const auto entries = folder.entryList({QStringLiteral("*.tmp.json"), QStringLiteral("*.json.part")},
                                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        auto removed = removeIfPresent(folder.filePath(name));
        // `outcome` starts as success, so the test on it lets the first failure in and keeps later
        // ones from replacing it.
        if (!removed && outcome) outcome = std::move(removed);
    }
    return outcome;
}

ProfileFiles::Result ProfileFiles::removeProfile(const QString& id) const {
    const auto path = _paths.file(id);
    if (!path) return std::unexpected(path.error());
    return removeIfPresent(*path);
}

db::DbResult<void> insertProfileRow(ProfileDataSource& dataSource, const ProfileFiles& files,
                                    const db::ProfileEntriesCompanion& row) {
    auto stored = dataSource.insert(row);
    // The result of the removal is dropped on purpose: the caller needs the reason why the row was
    // refused, and a second error must not hide it. A row without an id names no file to remove.
    if (!stored && row.id.present()) (void)files.removeProfile(row.id.value());
    return stored;
}

}  // namespace zarvo
