/*
 * Checks the upgrade of stored preferences from version 0 to version 1, on fixture files and on
 * small stores built in place. PreferencesMigration looks at the stored version, runs the steps
 * still due and records the new version, while PreferencesVersion1Migration is the step that
 * renames keys, translates values and drops keys. migratePreferencesAtStartup wraps this and turns
 * to clearing the store when the migration fails. The tests use the log to tell what ran, and read
 * the file again to tell what was saved.
 */
#include "core/preferences/preferences_migration.h"

#include "support/log_capture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A copy of a fixture in the test's own folder, opened as a store.
std::shared_ptr<PreferencesStore> openFixture(const test::TempHome& home, const char* name) {
    const QString path = home.file(QStringLiteral("preferences.json"));
    // EXPECT is used here because ASSERT can only leave a function that returns void.
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZARVO_TEST_FIXTURES "/preferences/") + QLatin1String(name), path));
    // QFile::copy carries the permissions over, so the copy of a read-only fixture would be
    // read-only too without this line.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto store = PreferencesStore::open(path);
    EXPECT_TRUE(store.has_value());
    return *store;
}

StoredValue text(const char* s) { return StoredValue(QString::fromUtf8(s)); }

TEST(PreferencesMigration, AVersion0StoreIsBroughtToVersion1StepByStep) {
    test::TempHome home;
    auto store = openFixture(home, "version0.json");
    test::LogCapture logs;
    ASSERT_TRUE(PreferencesMigration(*store).migrate());

    EXPECT_EQ(store->get(QStringLiteral("preferences_version")), StoredValue(qint64(1)));
    EXPECT_EQ(store->get(QStringLiteral("service-mode")), text("vpn"));
    EXPECT_EQ(store->get(QStringLiteral("ipv6-mode")), text("prefer_ipv6"));
    // The old value auto becomes the empty text, so the new key is present with an empty value and
    // not absent.
    EXPECT_EQ(store->get(QStringLiteral("remote-dns-domain-strategy")), text(""));
    EXPECT_EQ(store->get(QStringLiteral("direct-dns-domain-strategy")), text("prefer_ipv6"));
    EXPECT_EQ(store->get(QStringLiteral("direct-port")), StoredValue(qint64(6450)));
    // The first three are the old names of renamed keys. The other four are removed without a line
    // in the log, which is why the expected lines below do not mention them.
    for (const char* gone : {"remote-domain-dns-strategy", "direct-domain-dns-strategy", "localDns-port",
                             "execute-config-as-is", "enable-tun", "set-system-proxy", "cron_profiles_update"})
        EXPECT_FALSE(store->contains(QString::fromLatin1(gone))) << gone;
    // Everything else is untouched.
    EXPECT_EQ(store->get(QStringLiteral("intro_completed")), StoredValue(true));
    EXPECT_EQ(store->get(QStringLiteral("region")), text("cn"));
    EXPECT_EQ(store->get(QStringLiteral("mixed-port")), StoredValue(qint64(2334)));
    EXPECT_EQ(store->get(QStringLiteral("window_size")), text("900.0,700.0"));

    const QStringList expected{
        "[D] PreferencesMigration: migrating from v[0] to v[1]",
        "[D] PreferencesMigration: step [0](v1)",
        "[D] PreferencesVersion1Migration: changing service-mode from [tun] to [vpn]",
        "[D] PreferencesVersion1Migration: changing ipv6-mode from [prefer] to [prefer_ipv6]",
        "[D] PreferencesVersion1Migration: changing [remote-domain-dns-strategy] = [auto] to [remote-dns-domain-strategy] = []",
        "[D] PreferencesVersion1Migration: changing [direct-domain-dns-strategy] = [preferIpv6] to [direct-dns-domain-strategy] = [prefer_ipv6]",
        "[D] PreferencesVersion1Migration: changing [localDns-port] to [direct-port]",
    };
    // The one extra line reports the duration, which differs from run to run, so only its
    // beginning and end are compared.
    ASSERT_EQ(logs.lines().size(), expected.size() + 1);
    EXPECT_EQ(logs.lines().mid(0, expected.size()), expected);
    EXPECT_TRUE(logs.lines().last().startsWith("[D] PreferencesMigration: migration took ["));
    EXPECT_TRUE(logs.lines().last().endsWith("]ms"));

    // The result is on disk; the next start only says it is current.
    auto reopened = PreferencesStore::open(store->path());
    // Emptying the capture leaves just the lines of the second run, which works on a store object
    // opened anew from the file.
    logs.clear();
    ASSERT_TRUE(PreferencesMigration(**reopened).migrate());
    EXPECT_EQ(logs.lines(), QStringList{"[D] PreferencesMigration: already using the latest version (v1)"});
    EXPECT_EQ((*reopened)->get(QStringLiteral("service-mode")), text("vpn"));
}

TEST(PreferencesMigration, ValueTablesOfTheVersion1Step) {
    struct Case {
        const char* key;
        const char* old;
        const char* newKey;
        const char* expected;
    };
    // A value already in a known new form passes through, an old name is translated, and anything
    // else gets the fallback of its key: system-proxy, ipv4_only or the empty text. Case matters,
    // so tun gives vpn but Tun gives system-proxy. prefer_ipv6 is not passed through, so the step
    // cannot be repeated: prefer becomes prefer_ipv6, and a second run would make that ipv4_only.
    // The version check in PreferencesMigration is what keeps migrated values from going through
    // it again.
    const std::vector<Case> cases{
        {"service-mode", "proxy", "service-mode", "proxy"},
        {"service-mode", "system-proxy", "service-mode", "system-proxy"},
        {"service-mode", "vpn", "service-mode", "vpn"},
        {"service-mode", "systemProxy", "service-mode", "system-proxy"},
        {"service-mode", "tun", "service-mode", "vpn"},
        {"service-mode", "Tun", "service-mode", "system-proxy"},
        {"ipv6-mode", "ipv4_only", "ipv6-mode", "ipv4_only"},
        {"ipv6-mode", "prefer_ipv4", "ipv6-mode", "prefer_ipv4"},
        {"ipv6-mode", "ipv6_only", "ipv6-mode", "ipv6_only"},
        {"ipv6-mode", "disable", "ipv6-mode", "ipv4_only"},
        {"ipv6-mode", "enable", "ipv6-mode", "prefer_ipv4"},
        {"ipv6-mode", "prefer", "ipv6-mode", "prefer_ipv6"},
        {"ipv6-mode", "only", "ipv6-mode", "ipv6_only"},
        {"ipv6-mode", "prefer_ipv6", "ipv6-mode", "ipv4_only"},
        {"remote-domain-dns-strategy", "ipv4_only", "remote-dns-domain-strategy", "ipv4_only"},
        {"remote-domain-dns-strategy", "prefer_ipv4", "remote-dns-domain-strategy", "prefer_ipv4"},
        {"remote-domain-dns-strategy", "ipv6_only", "remote-dns-domain-strategy", "ipv6_only"},
        {"remote-domain-dns-strategy", "auto", "remote-dns-domain-strategy", ""},
        {"remote-domain-dns-strategy", "preferIpv6", "remote-dns-domain-strategy", "prefer_ipv6"},
        {"remote-domain-dns-strategy", "preferIpv4", "remote-dns-domain-strategy", "prefer_ipv4"},
        {"remote-domain-dns-strategy", "ipv4Only", "remote-dns-domain-strategy", "ipv4_only"},
        {"remote-domain-dns-strategy", "ipv6Only", "remote-dns-domain-strategy", "ipv6_only"},
        {"remote-domain-dns-strategy", "prefer_ipv6", "remote-dns-domain-strategy", ""},
        {"direct-domain-dns-strategy", "ipv4Only", "direct-dns-domain-strategy", "ipv4_only"},
        {"direct-domain-dns-strategy", "whatever", "direct-dns-domain-strategy", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.old);
        test::TempHome home;
        auto store = PreferencesStore::open(home.file(QStringLiteral("p.json")));
        ASSERT_TRUE((*store)->set(QString::fromLatin1(c.key), text(c.old)));
        // Calls the step directly, without the version check around it, so that each row tests the
        // translation alone.
        ASSERT_TRUE(PreferencesVersion1Migration(**store).migrate());
        EXPECT_EQ((*store)->get(QString::fromLatin1(c.newKey)), text(c.expected));
        // One key left means that the old name is gone after a rename, and also that the step
        // leaves the writing of preferences_version to PreferencesMigration.
        EXPECT_EQ((*store)->keys().size(), 1);
    }
}

// A value of the wrong type does not fail the migration: its key is passed over with a warning and
// keeps its old name and value, and the version still goes to 1. Since a store at version 1 is not
// migrated again, a skipped key such as localDns-port stays under its old name from then on.
TEST(PreferencesMigration, AMistypedValueIsSkippedWithItsKeyAndTheRestMigrates) {
    test::TempHome home;
    auto store = openFixture(home, "version0_mistyped.json");
    test::LogCapture logs;
    ASSERT_TRUE(migratePreferencesAtStartup(*store));

    EXPECT_EQ(store->get(QStringLiteral("preferences_version")), StoredValue(qint64(1)));
    EXPECT_EQ(store->get(QStringLiteral("service-mode")), StoredValue(qint64(2)));  // left for its preference
    EXPECT_EQ(store->get(QStringLiteral("ipv6-mode")), text("ipv4_only"));
    EXPECT_EQ(store->get(QStringLiteral("remote-domain-dns-strategy")), StoredValue(false));
    EXPECT_FALSE(store->contains(QStringLiteral("remote-dns-domain-strategy")));
    EXPECT_EQ(store->get(QStringLiteral("direct-dns-domain-strategy")), text("ipv6_only"));
    EXPECT_EQ(store->get(QStringLiteral("localDns-port")), text("6450"));
    EXPECT_FALSE(store->contains(QStringLiteral("enable-tun")));
    EXPECT_EQ(store->get(QStringLiteral("lan_sharing_password")), text("kept"));  // nothing cleared

    // The capture also holds the debug lines of the migration, so the warnings are picked out
    // before they are compared in order.
    QStringList warnings;
    for (const auto& r : logs.records())
        if (r.level == log::Level::Warning) warnings << r.message;
    EXPECT_EQ(warnings, (QStringList{"skipping [service-mode]: the stored value is not a text",
                                     "skipping [remote-domain-dns-strategy]: the stored value is not a text",
                                     "skipping [localDns-port]: the stored value is not an integer"}));
    // This message comes before the clearing of the store, as the last test shows, so its absence
    // goes together with the password kept above.
    EXPECT_FALSE(logs.anyContains(QStringLiteral("preferences migration failed")));
}

TEST(PreferencesMigration, ACurrentStoreIsLeftAsItIs) {
    test::TempHome home;
    auto store = openFixture(home, "version1.json");
    QFile file(store->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Bytes are compared and not just values, so that even a rewrite of the same content in
    // another layout would be noticed.
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(PreferencesMigration(*store).migrate());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(store->get(QStringLiteral("ipv6-mode")), text("prefer_ipv6"));
    // The version 1 step removes enable-tun, so finding it here shows that the step did not run.
    // The prefer_ipv6 above shows the same, as the step would have made it ipv4_only.
    EXPECT_TRUE(store->contains(QStringLiteral("enable-tun")));
}

TEST(PreferencesMigration, FreshNewerAndUnreadableVersions) {
    test::TempHome home;
    auto store = *PreferencesStore::open(home.file(QStringLiteral("p.json")));
    // An empty store migrates without error: there is nothing to rename or translate, and the
    // version is the one key written.
    ASSERT_TRUE(PreferencesMigration(*store).migrate());
    EXPECT_EQ(store->keys(), QStringList{"preferences_version"});

    // A version above the newest known one is neither lowered nor an error. The log speaks of
    // going from 2 to 1, yet the stored 2 stays.
    ASSERT_TRUE(store->set(QStringLiteral("preferences_version"), StoredValue(qint64(2))));
    test::LogCapture logs;
    ASSERT_TRUE(PreferencesMigration(*store).migrate());
    EXPECT_EQ(store->get(QStringLiteral("preferences_version")), StoredValue(qint64(2)));
    ASSERT_EQ(logs.lines().size(), 2);
    EXPECT_EQ(logs.lines()[0], QStringLiteral("[D] PreferencesMigration: migrating from v[2] to v[1]"));

    // The text "1" is not the integer 1, so it does not count as the current version and the step
    // runs. The change of service-mode from tun to vpn proves that, and the version is then stored
    // as an integer.
    ASSERT_TRUE(store->set(QStringLiteral("preferences_version"), text("1")));
    ASSERT_TRUE(store->set(QStringLiteral("service-mode"), text("tun")));
    ASSERT_TRUE(PreferencesMigration(*store).migrate());
    EXPECT_EQ(store->get(QStringLiteral("preferences_version")), StoredValue(qint64(1)));
    EXPECT_EQ(store->get(QStringLiteral("service-mode")), text("vpn"));
}

TEST(PreferencesMigration, AtStartUpAStoreThatRefusesWritesIsClearedInMemory) {
    test::TempHome home;
    auto store = openFixture(home, "version0.json");
    // The file is replaced by a folder: every save fails, so the migration fails.
    ASSERT_TRUE(QFile::remove(store->path()));
    ASSERT_TRUE(QDir().mkpath(store->path()));
    test::LogCapture logs;
    auto result = migratePreferencesAtStartup(*store);
    EXPECT_FALSE(result.has_value());  // the clearing cannot be saved either
    ASSERT_GE(logs.records().size(), 2u);
    // Other records may come before the error, so it is searched for by its message, whereas the
    // clearing has to be the very last record.
    const auto failed = std::find_if(logs.records().begin(), logs.records().end(),
                                     [](const auto& r) { return r.message == "preferences migration failed"; });
    // Ends the test here if there is no such record, because the lines below dereference failed.
    ASSERT_NE(failed, logs.records().end());
    EXPECT_EQ(failed->level, log::Level::Error);
    EXPECT_EQ(failed->loggerName, QStringLiteral("bootstrap"));
    EXPECT_EQ(logs.records().back().message, QStringLiteral("clearing preferences"));
    EXPECT_EQ(logs.records().back().level, log::Level::Info);
}

}  // namespace
}  // namespace zarvo
