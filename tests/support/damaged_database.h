#pragma once

// Kinds of damage to a real database file of the app (made by the app's own database layer with a
// few dozen profiles, then broken on disk), and the files of a database as bytes.

#include "core/db/db.h"
#include "core/db/profile_entry.h"
#include "core/db/app_proxy_entry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace zarvo::test {

// The database file and those of its companions that exist, as bytes by suffix ("" the file).
inline std::map<QString, QByteArray> databaseFiles(const QString& path) {
    std::map<QString, QByteArray> files;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        QFile file(path + QLatin1String(suffix));
        if (file.open(QIODevice::ReadOnly)) files[QLatin1String(suffix)] = file.readAll();
    }
    return files;
}

namespace damage_detail {

inline void writeFile(const QString& path, const QByteArray& bytes, qint64 at = -1) {
    QFile file(path);
    if (!file.open(at < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite))
        throw std::runtime_error("cannot write " + path.toStdString());
    if (at >= 0) file.seek(at);
    file.write(bytes);
}

// A sound database of the app holding `profiles` profiles, with no log beside it.
inline void makeSound(const QString& path, int profiles = 60) {
    db::Db database(path);
    const auto written = database.write({QStringLiteral("profile_entries")}, [&](SQLite::Database& c) -> db::DbResult<void> {
        for (int i = 0; i < profiles; ++i) {
            const QString id = QStringLiteral("profile-%1").arg(i, 4, 10, QLatin1Char('0'));
            auto row = db::ProfileEntriesCompanion::insert(id, ProfileType::remote, i == 0,
                                                            QStringLiteral("Profile %1 ").arg(i) + QString(40, u'n'),
                                                            QDateTime::currentDateTimeUtc());
            row.url = std::optional<QString>(QStringLiteral("https://example.com/sub/") + id + QString(80, u'u'));
            db::orAbort(db::ProfileEntriesTable::insert(c, row));
        }
        return {};
    });
    if (!written) throw std::runtime_error(written.error().toString().toStdString());
}

inline int rootPage(const QString& path, const char* name) {
    SQLite::Database c(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(c, "SELECT rootpage FROM sqlite_master WHERE name = ?");
    q.bind(1, name);
    if (!q.executeStep()) throw std::runtime_error(std::string("no ") + name);
    return q.getColumn(0).getInt();
}

inline int pageSize(const QString& path) {
    SQLite::Database c(path.toStdString(), SQLite::OPEN_READONLY);
    return c.execAndGet("PRAGMA page_size").getInt();
}

// Fills a page of the file with garbage.
inline void breakPage(const QString& path, int page) {
    const int size = pageSize(path);
    writeFile(path, QByteArray(size, '\xA5'), static_cast<qint64>(page - 1) * size);
}

}  // namespace damage_detail

struct DatabaseDamage {
    const char* name;
    // Leaves a damaged database at `path`, with the companions of its kind.
    std::function<void(const QString& path)> make;
};

inline std::vector<DatabaseDamage> databaseDamages() {
    using namespace damage_detail;
    return {
        {"garbage with a journal beside it",
         [](const QString& path) {
             writeFile(path, QByteArray(8192, 'x'));
             writeFile(path + QStringLiteral("-journal"), QByteArray(1024, 'j'));
         }},
        {"broken table page",
         [](const QString& path) {
             makeSound(path);
             breakPage(path, rootPage(path, "profile_entries"));
         }},
        {"broken index",
         [](const QString& path) {
             makeSound(path);
             breakPage(path, rootPage(path, "sqlite_autoindex_profile_entries_1"));
         }},
        {"truncated file",
         [](const QString& path) {
             makeSound(path, 400);
             QFile file(path);
             if (!file.resize(file.size() / 2)) throw std::runtime_error("cannot truncate");
         }},
        {"damaged file with a live log",
         [](const QString& path) {
             makeSound(path);
             // The latest commit stays in the log: no checkpoint, and none when the connection closes.
             {
                 SQLite::Database c(path.toStdString(), SQLite::OPEN_READWRITE);
                 sqlite3_db_config(c.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                 c.exec("PRAGMA wal_autocheckpoint = 0;");
                 c.exec("INSERT INTO app_proxy_entries (mode, pkg_name, flags) VALUES ('include', 'org.example.latest', 0);");
             }
             if (QFileInfo(path + QStringLiteral("-wal")).size() == 0) throw std::runtime_error("no live log");
             breakPage(path, rootPage(path, "profile_entries"));
         }},
    };
}

}  // namespace zarvo::test
