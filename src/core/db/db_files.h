#pragma once

// The database file on disk, apart from what SQLite does with it: a look for damage that writes
// nothing, setting a damaged file aside with its companions, and the folder of SQLite's own
// temporary files.

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

namespace zarvo::db::files {

// The companions SQLite keeps beside a database file.
inline constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// The shared-memory companion as it was before a look at the database: SQLite's reading may
// rebuild the index it holds, and a file set aside keeps what was there.
struct ShmSnapshot {
    bool taken = false;
    std::optional<QByteArray> bytes;  // none: there was no such file

    static ShmSnapshot of(const QString& databasePath);
};

// Looks for damage in an existing database file without writing to it or to its write-ahead log:
// a file that is no SQLite database, an empty file whose write-ahead log holds data, or one whose
// pages SQLite's quick check finds broken. Yields what is wrong; none when nothing is, when there
// is no file, or when the look cannot be made (no access, a journal to roll back, another
// process's lock): the opening then meets the file as it is.
std::optional<QString> findDamage(const QString& path);

// Moves a damaged database and its companions aside under a name that is free (nothing is
// overwritten or deleted) and yields the database's new name. With a taken snapshot, the kept
// shared-memory file holds the snapshot's bytes, and one that the look made is not kept.
std::expected<QString, QString> moveDamagedAside(const QString& path, const ShmSnapshot& shm = {});

// Points SQLite's temporary files into a folder of this user's own, 0700, inside `temporary`
// (the platform's temporary folder); yields the folder. Called before a connection opens: the
// latest call wins, and it is not safe while another thread uses SQLite.
std::expected<QString, QString> useTemporaryFolder(const QString& temporary);
// The folder SQLite makes its temporary files in, when set.
QString temporaryFolder();

}  // namespace zarvo::db::files
