#include "core/db/db_files.h"

#include "core/db/db.h"
#include "core/db/db_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::db::files {

namespace {

qint64 sizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// Runs SQLite's quick check over a read-only connection; yields what it found wrong.
std::optional<QString> quickCheck(const QString& path);

}  // namespace

ShmSnapshot ShmSnapshot::of(const QString& databasePath) {
    ShmSnapshot snapshot{.taken = true, .bytes = std::nullopt};
    QFile shm(databasePath + QStringLiteral("-shm"));
    if (shm.open(QIODevice::ReadOnly)) snapshot.bytes = shm.readAll();
    return snapshot;
}

std::optional<QString> findDamage(const QString& path) {
    const qint64 size = sizeOf(path);
    if (size < 0) return std::nullopt;
    if (size == 0) {
        // SQLite takes an empty file for a new database and deletes a log beside it; but it never
        // logs a change before the file has its first page, so a log with data means the file lost it.
        if (sizeOf(path + QStringLiteral("-wal")) > 0) return QStringLiteral("the file is empty and its log holds data");
        return std::nullopt;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        static const QByteArray magic("SQLite format 3\0", 16);
        if (file.read(magic.size()) != magic) return QStringLiteral("the file is not a database");
    }
    // SQLite's reading may make an empty log and a shared-memory file: those of a damaged file
    // are not part of what was there.
    QStringList present;
    for (const char* suffix : kCompanions)
        if (QFileInfo::exists(path + QLatin1String(suffix))) present << QLatin1String(suffix);
    auto damage = quickCheck(path);
    if (damage) {
        for (const char* suffix : kCompanions)
            if (!present.contains(QLatin1String(suffix))) QFile::remove(path + QLatin1String(suffix));
    }
    return damage;
}

namespace {

std::optional<QString> quickCheck(const QString& path) {
    try {
        // Read-only: nothing is written to the file or its log, and closing folds no log into it.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, Db::busyTimeoutMs);
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        SQLite::Statement check(db, "PRAGMA quick_check(5);");
        QStringList problems;
        while (check.executeStep()) {
            const QString line = QString::fromUtf8(check.getColumn(0).getText());
            if (line != QLatin1String("ok")) problems << line;
        }
        if (!problems.isEmpty()) return problems.join(QStringLiteral("; "));
        return std::nullopt;
    } catch (...) {
        const DbError error = DbError::fromCurrentException();
        if (error.isDamagedFile()) return error.toString();
        return std::nullopt;
    }
}

}  // namespace

std::expected<QString, QString> moveDamagedAside(const QString& path, const ShmSnapshot& shm) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    const auto taken = [](const QString& name) {
        if (QFileInfo::exists(name)) return true;
        for (const char* suffix : kCompanions)
            if (QFileInfo::exists(name + QLatin1String(suffix))) return true;
        return false;
    };
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; taken(target); ++n) target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    // All or nothing: a log left behind would be read into the new database put in its place.
    std::vector<std::pair<QString, QString>> moved;
    const auto undo = [&] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) QFile::rename(it->second, it->first);
    };
    const bool shmMadeByTheLook = shm.taken && !shm.bytes;
    for (const char* suffix : kCompanions) {
        const QString companion = path + QLatin1String(suffix);
        if (!QFileInfo::exists(companion) || (shmMadeByTheLook && std::strcmp(suffix, "-shm") == 0)) continue;
        if (!QFile::rename(companion, target + QLatin1String(suffix))) {
            undo();
            return std::unexpected(QStringLiteral("cannot move [%1] aside").arg(companion));
        }
        moved.emplace_back(companion, target + QLatin1String(suffix));
    }
    if (!QFile::rename(path, target)) {
        undo();
        return std::unexpected(QStringLiteral("cannot move [%1] aside").arg(path));
    }
    // Not part of what was there.
    if (shmMadeByTheLook) QFile::remove(path + QStringLiteral("-shm"));
    if (shm.taken && shm.bytes) {
        QFile restored(target + QStringLiteral("-shm"));
        if (restored.exists() && restored.open(QIODevice::WriteOnly | QIODevice::Truncate)) restored.write(*shm.bytes);
    }
    return target;
}

namespace {

// A folder of this user's own inside `temporary`: "zarvo-<uid>", or a new one of a free name when
// something else holds that name.
std::expected<QString, QString> ownFolderIn(const QString& temporary) {
    if (temporary.isEmpty() || !QDir().mkpath(temporary))
        return std::unexpected(QStringLiteral("no temporary folder [%1]").arg(temporary));
    const QString folder = QDir(temporary).filePath(QStringLiteral("zarvo-%1").arg(::geteuid()));
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(QStringLiteral("cannot create [%1]: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info{};
    if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
        if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
            return std::unexpected(QStringLiteral("cannot close [%1] to others").arg(folder));
        return folder;
    }
    // Another user's folder, a link or a file: not ours to use.
    QByteArray pattern = QFile::encodeName(QDir(temporary).filePath(QStringLiteral("zarvo-XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(QStringLiteral("cannot create a folder in [%1]: %2").arg(temporary, QString::fromLocal8Bit(std::strerror(errno))));
    return QFile::decodeName(pattern);
}

std::mutex temporaryMutex;
// Earlier values stay allocated: SQLite may still hold one it read.
std::vector<char*> temporaryEarlier;

}  // namespace

std::expected<QString, QString> useTemporaryFolder(const QString& temporary) {
    auto folder = ownFolderIn(temporary);
    if (!folder) return folder;
    const std::lock_guard lock(temporaryMutex);
    if (sqlite3_temp_directory && QFile::decodeName(sqlite3_temp_directory) == *folder) return folder;
    char* value = sqlite3_mprintf("%s", QFile::encodeName(*folder).constData());
    if (!value) return std::unexpected(QStringLiteral("out of memory"));
    if (sqlite3_temp_directory) temporaryEarlier.push_back(sqlite3_temp_directory);
    sqlite3_temp_directory = value;
    return folder;
}

QString temporaryFolder() {
    const std::lock_guard lock(temporaryMutex);
    return sqlite3_temp_directory ? QFile::decodeName(sqlite3_temp_directory) : QString();
}

}  // namespace zarvo::db::files
