// A start-up over a damaged database: the damaged set is kept whole, the user is told once in
// their language where, and the app works on an empty database.

#include "bootstrap.h"

#include "core/dialog/recording_dialog_service.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger_controller.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/data/profile_data_source.h"
#include "support/damaged_database.h"
#include "support/startup_options.h"
#include "support/test_env.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Each start gets a recording dialog service, so notices are read as data and no dialog waits for
// a click.
class DamagedDatabaseStartupTest : public ::testing::Test {
protected:
    void TearDown() override {
        log::LoggerController::reset();
        qInstallMessageHandler(nullptr);
    }

    // What a test needs after a start. The dialogs are shared with the override and stay readable
    // once the controller is gone; the container belongs to the controller, so its pointer must
    // not be used after controller.reset().
    struct Started {
        std::unique_ptr<StartupController> controller;
        std::shared_ptr<RecordingDialogService> dialogs;
        state::Container* container() const { return controller->bootstrap()->container(); }
    };
    // One start-up of the app under `root`, run until its window shows and the turn after it.
    Started start(const QString& root) {
        // One test makes many starts, while TearDown runs once at its end, so the previous start's
        // logger state and lines are cleared here.
        log::LoggerController::reset();
        console.clear();
        BootstrapOptions o = test::startupOptionsUnder(root);
        o.consoleSink = [this](const QString& line) { console.push_back(line); };
        o.makeAppView = [](state::Container&) { return new QLabel(QStringLiteral("app")); };
        // The recorder must exist before the controller, which takes its overrides when it is
        // built.
        Started started{nullptr, std::make_shared<RecordingDialogService>()};
        o.overrides.push_back(dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(started.dialogs)));
        started.controller = std::make_unique<StartupController>(std::move(o));
        started.controller->start();
        EXPECT_TRUE(test::waitUntil([&] { return started.controller->shownWindow() != nullptr; }));
        // The notice comes a turn after the window; without this the list could still be empty.
        test::drainEvents();
        return started;
    }

    std::vector<QString> console;
};

TEST_F(DamagedDatabaseStartupTest, EachKindOfDamageIsKeptWholeTheUserToldOnceAndTheAppStartsEmpty) {
    for (const auto& damage : test::databaseDamages()) {
        SCOPED_TRACE(damage.name);
        // A new home for each kind of damage, so that the files kept from one cannot be counted
        // for the next.
        test::TempHome home;
        const QString library = PlatformFolders::under(home.path()).library;
        // The damage is made before the app has ever run here, so the folder is not there yet.
        ASSERT_TRUE(QDir().mkpath(library));
        const QString database = QDir(library).filePath(QStringLiteral("db.sqlite"));
        damage.make(database);
        // The user's language is Spanish.
        QFile prefs(home.file(QStringLiteral("prefs.json")));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        // Sound preferences, so any notice is about the database. Spanish differs from the
        // edition's Russian and shows that the user's own choice is used.
        prefs.write(R"({"preferences_version":1,"region":"ru","locale":"es","intro_completed":true})");
        // The variable lives on to the end of the loop body, so the file is closed by hand to get
        // its bytes to disk before the start.
        prefs.close();
        // Taken before the start, which moves these files: each file's suffix with its bytes, to
        // compare with the kept set.
        const auto before = test::databaseFiles(database);

        auto started = start(home.path());
        // One set kept, with every file that was there, byte for byte.
        QStringList kept = QDir(library).entryList({QStringLiteral("db.sqlite.damaged-*")}, QDir::Files);
        kept.sort();
        ASSERT_FALSE(kept.isEmpty());
        // Keeps the first two parts between dashes, which drops a side file's suffix:
        // "db.sqlite.damaged-5-wal" would give "db.sqlite.damaged-5".
        const QString keptName = kept.first().section(u'-', 0, 1);
        QStringList expectedNames;
        // Every original suffix must follow the same kept name, so a set split over two names, a
        // lost file or an extra one fails the comparison.
        for (const auto& [suffix, bytes] : before) expectedNames << keptName + suffix;
        expectedNames.sort();
        EXPECT_EQ(kept, expectedNames);
        const QString keptPath = QDir(library).filePath(keptName);
        EXPECT_EQ(test::databaseFiles(keptPath), before);

        ASSERT_EQ(started.dialogs->oks.size(), 1u);
        EXPECT_EQ(started.dialogs->oks[0].first, QStringLiteral("No se pudieron leer los datos guardados"));
        EXPECT_EQ(started.dialogs->oks[0].second,
                  QStringLiteral("No se pudo leer la base de datos de la aplicación. El archivo dañado se guardó como %1 "
                                 "y la aplicación empezó con una vacía.")
                      .arg(keptPath));
        for (const auto& line : console) {
            for (const char* step : {"[profile repository] error", "[active profile] error",
                                     "[chain profile extra security] error", "[chain profile unblocker] error"})
                EXPECT_FALSE(line.contains(QLatin1String(step))) << line.toStdString();
        }

        // Empty, and it keeps what is stored.
        const auto profiles = started.container()->read(profileDataSourceProvider);
        // Two levels: the outer value says that the read worked, the inner one whether a profile
        // was found. The next line wants a working read that finds nothing.
        ASSERT_TRUE(profiles->getById(QStringLiteral("profile-0000")).has_value());
        EXPECT_FALSE(profiles->getById(QStringLiteral("profile-0000"))->has_value());
        ASSERT_TRUE(profiles->insert(db::ProfileEntriesCompanion::insert(QStringLiteral("new"), ProfileType::local, true,
                                                                         QStringLiteral("New"), QDateTime::currentDateTimeUtc())));
        const auto added = profiles->getById(QStringLiteral("new"));
        ASSERT_TRUE(added.has_value());
        EXPECT_TRUE(added->has_value());
        // Ends the first app and runs what it left queued before another one opens the same
        // database.
        started.controller.reset();
        test::drainEvents();

        // The next start finds a sound database and tells nothing; the kept set stays.
        auto again = start(home.path());
        EXPECT_TRUE(again.dialogs->oks.empty());
        EXPECT_EQ(test::databaseFiles(keptPath), before);
        // Read through a new container, so the profile must have come from disk.
        EXPECT_TRUE(again.container()->read(profileDataSourceProvider)->getById(QStringLiteral("new"))->has_value());
        // Torn down while the temporary home still exists, as that goes at the end of this pass.
        again.controller.reset();
        test::drainEvents();
    }
}

}  // namespace
