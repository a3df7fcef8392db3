#pragma once

// A database of 10,000 stored remote profiles for the benchmarks of the profile storage and the
// profile list: about a third with figures, some used up or expired.

#include "features/profile/data/profile_dao.h"
#include "features/profile/data/profile_files.h"
#include "features/profile/data/profile_mapping.h"

#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>

namespace zarvo::bench {

inline constexpr int kStored = 10'000;

inline QByteArray sampleConfig() {
    QByteArray config = R"({"outbounds":[)";
    for (int i = 0; i < 20; ++i)
        config += QByteArray(R"({"type":"vless","tag":"server-)") + QByteArray::number(i) +
                  R"(","server":"203.0.113.10","server_port":443,"uuid":"bf000d23-0752-40b4-affe-68f7707a9661"},)";
    config.chop(1);
    return config + "]}";
}

// Stores kStored remote profiles in `database` (their links on a loopback port where nothing
// listens); yields their ids. `withIntervals`: a third have an update interval.
inline std::vector<QString> seedProfiles(db::Db& database, bool withIntervals = true) {
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<QString> ids;
    auto seeded = database.write({"profile_entries"}, [&](SQLite::Database& c) -> db::DbResult<void> {
        for (int i = 0; i < kStored; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            auto row = db::ProfileEntriesCompanion::insert(id, ProfileType::remote, i == 0,
                                                            QStringLiteral("Profile %1").arg(i), now.addSecs(-i * 60));
            row.url = std::optional<QString>(QStringLiteral("http://127.0.0.1:9/sub/") + id);
            if (i % 3 == 0) {
                row.upload = std::optional<qint64>(i * 1000);
                row.download = std::optional<qint64>(i * 2000);
                row.total = std::optional<qint64>(100'000'000);
                row.expire = std::optional<QDateTime>(now.addDays(i % 7 == 0 ? -1 : 30));
                if (withIntervals) row.updateInterval = std::optional<db::Duration>(std::chrono::hours(6));
            }
            row.populatedHeaders = std::optional<QString>(R"({"profile-title":"Profile","profile-update-interval":"6"})");
            row.userOverride = std::optional<QString>(UserOverride{}.toStr());
            db::orAbort(db::ProfileEntriesTable::insert(c, row));
            ids.push_back(id);
        }
        return {};
    });
    if (!seeded) qFatal("seeding failed: %s", qPrintable(seeded.error().toString()));
    return ids;
}

// A database with kStored profiles.
struct Store {
    QTemporaryDir dir;
    std::shared_ptr<db::Db> database = std::make_shared<db::Db>(dir.filePath("db.sqlite"));
    ProfileDao dao{database};
    ProfileFiles files{ProfilePathResolver(dir.path())};
    std::vector<QString> ids;

    Store() {
        (void)files.ensureDirectory();
        ids = seedProfiles(*database);
    }
};

inline Store& store() {
    static Store s;
    return s;
}

}  // namespace zarvo::bench
