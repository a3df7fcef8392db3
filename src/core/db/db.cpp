#include "core/db/db.h"

#include "core/db/db_files.h"
#include "core/db/db_migration.h"
#include "core/directories/owner_only.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace zarvo::db {

namespace {

std::unique_ptr<SQLite::Database> openFile(const QString& path) {
    return std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                                     SQLite::OPEN_NOMUTEX);  // used from the main thread only
}

// Writes a file's data to the disk.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

void removeWithCompanions(const QString& path) {
    QFile::remove(path);
    for (const char* suffix : files::kCompanions) QFile::remove(path + QLatin1String(suffix));
}

// Creates the file empty and readable by its owner only, unless it exists; SQLite makes the
// journal, write-ahead log and shared-memory files with the mode of the database file.
void createOwnerOnly(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// A database of an earlier install may be open to others: it and its companions are closed.
void tightenWithCompanions(const QString& path) {
    (void)owner_only::tightenFile(path);
    for (const char* suffix : files::kCompanions) (void)owner_only::tightenFile(path + QLatin1String(suffix));
}

// Makes a missing database whole in a temporary file beside its place and links it into place:
// a crash leaves either no database or a complete one, and the disk is synced once. (Made in
// place, the switch to write-ahead logging and the first commit sync the disk six times.) Linking
// never replaces a database that appeared meanwhile. When this fails, the opening creates the
// database in place.
void createWhole(const QString& path) {
    const QString temporary = path + QStringLiteral(".new-") +
                              QString::number(QRandomGenerator::global()->generate64(), 16);
    try {
        bool created = false;
        {
            createOwnerOnly(temporary);
            auto db = openFile(temporary);
            // Nothing is kept unless the whole file is complete, so nothing needs syncing or a
            // journal on disk until then.
            db->exec("PRAGMA synchronous = OFF;");
            db->exec("PRAGMA journal_mode = MEMORY;");
            created = DbMigration::run(*db).has_value();
            if (created) db->exec("PRAGMA journal_mode = WAL;");
        }
        if (created && syncFile(temporary))
            (void)::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    } catch (...) {
        // Left to the opening.
    }
    removeWithCompanions(temporary);
}

}  // namespace

namespace detail {

TransactionScope::TransactionScope(SQLite::Database& db, int& depth) : _db(db), _depth(depth), _outermost(depth == 0) {
    if (_outermost) _db.exec("BEGIN IMMEDIATE;");
    ++_depth;
}

TransactionScope::~TransactionScope() {
    --_depth;
    if (_outermost && !_done) {
        try {
            _db.exec("ROLLBACK;");
        } catch (...) {
            // Nothing more can be done: SQLite has already ended the transaction.
        }
    }
}

void TransactionScope::commit() {
    if (!_outermost) return;
    _db.exec("COMMIT;");
    _done = true;
}

}  // namespace detail

Db::Db(QString path, QString temporary, QObject* parent)
    : QObject(parent), _path(std::move(path)), _temporary(std::move(temporary)) {}

Db::~Db() {
    // A read still running hands its outcome to nobody: the queued call dies with this object.
    if (_pool) _pool->waitForDone();
}

void Db::startOnWorker(std::function<void()> job) {
    if (!_pool) {
        _pool = std::make_unique<QThreadPool>();
        _pool->setMaxThreadCount(1);
        _pool->setObjectName(QStringLiteral("db worker"));
    }
    _pool->start(std::move(job));
}

DbResult<bool> Db::writeOnNewConnection(const std::string& path, const std::function<bool(SQLite::Database&)>& body) {
    try {
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, busyTimeoutMs);
        db.exec("PRAGMA synchronous = NORMAL;");
        int depth = 0;
        detail::TransactionScope scope(db, depth);
        if (!body(db)) return false;  // the scope rolls back
        scope.commit();
        return true;
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

void Db::readInBackground(BackgroundRead body) {
    startOnWorker([this, path = _path.toStdString(), body = std::move(body)] {
        std::unique_ptr<SQLite::Database> connection;
        std::optional<DbError> failed;
        try {
            connection = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        } catch (...) {
            failed = DbError::fromCurrentException();
        }
        std::function<void()> then = failed ? body(std::unexpected(*failed)) : body(std::ref(*connection));
        connection.reset();
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
    });
}

DbResult<void> Db::open() {
    if (!std::exchange(_temporarySet, true) && !_temporary.isEmpty()) {
        if (const auto folder = files::useTemporaryFolder(_temporary); !folder)
            logger().warning(QStringLiteral("SQLite's temporary folder cannot be set"), folder.error());
    }
    // A damaged file is set aside before anything opens it for writing: the opening would attach
    // its log and closing the failed connection would fold the log in or delete it.
    if (!_setAside) {
        const auto shm = files::ShmSnapshot::of(_path);
        if (const auto damage = files::findDamage(_path)) {
            if (!setDamagedAside(*damage, shm)) return std::unexpected(DbError::sqlite(*damage, SQLITE_CORRUPT));
        }
    }
    auto opened = openAndMigrate();
    if (opened || _setAside || !opened.error().isDamagedFile()) return opened;
    // Damage the look did not see: the failed connection folded nothing in and deleted nothing.
    if (!setDamagedAside(opened.error().toString(), {})) return opened;
    return openAndMigrate();
}

bool Db::setDamagedAside(const QString& damage, const files::ShmSnapshot& shm) {
    // The file is kept, under a new name, and the app goes on with a new database.
    const auto moved = files::moveDamagedAside(_path, shm);
    if (!moved) {
        logger().error(QStringLiteral("database file is damaged and cannot be moved aside"), damage + QStringLiteral("; ") + moved.error());
        return false;
    }
    _setAside = *moved;
    logger().error(QStringLiteral("database file is damaged, moved to [%1], starting with a new database").arg(*moved), damage);
    return true;
}

DbResult<void> Db::openAndMigrate() {
    try {
        QDir().mkpath(QFileInfo(_path).absolutePath());
        if (!QFileInfo::exists(_path)) createWhole(_path);
        createOwnerOnly(_path);
        tightenWithCompanions(_path);
        auto db = openFile(_path);
        // Until the file has proved sound, closing the connection folds no log into it and deletes
        // none: a damaged file is kept aside as it was.
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A write of the database's thread may hold the file for a moment: wait for it.
        db->setBusyTimeout(busyTimeoutMs);
        // Write-ahead logging: a commit appends to the log instead of rewriting and syncing the
        // file; with NORMAL synchronisation a power cut can lose the last commits but never
        // corrupts the file.
        db->exec("PRAGMA journal_mode = WAL;");
        db->exec("PRAGMA synchronous = NORMAL;");
        db->exec("PRAGMA cache_size = -16384;");
        if (auto migrated = DbMigration::run(*db); !migrated) return std::unexpected(migrated.error());
        sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        _db = std::move(db);
        return {};
    } catch (...) {
        return std::unexpected(DbError::fromCurrentException());
    }
}

DbResult<std::reference_wrapper<SQLite::Database>> Db::connection() {
    if (!_db) {
        if (auto opened = open(); !opened) return std::unexpected(opened.error());
    }
    return std::ref(*_db);
}

DbResult<bool> Db::columnExists(const QString& table, const QString& column) {
    return read([&](SQLite::Database& db) { return DbMigration::columnExists(db, table, column); });
}

DbResult<int> Db::storedVersion() {
    return read([](SQLite::Database& db) { return DbMigration::storedVersion(db); });
}

void Db::announce(const QString& table) {
    if (_transactionDepth > 0) {
        _changedInTransaction.insert(table);
        return;
    }
    _pendingAnnouncements.insert(table);
    if (_flushScheduled) return;
    _flushScheduled = true;
    QTimer::singleShot(0, this, [this] { flushAnnouncements(); });
}

void Db::flushAnnouncements() {
    _flushScheduled = false;
    const auto tables = std::exchange(_pendingAnnouncements, {});
    for (const auto& table : tables) emit tableChanged(table);
}

}  // namespace zarvo::db
