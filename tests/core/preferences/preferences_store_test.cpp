/*
 * Checks that the preferences store keeps typed values when its JSON file is closed and opened
 * again, and how memory and disk relate when a save fails or is held back. Results are judged
 * through a second store opened on the same path, or through the raw bytes and permissions of the
 * file. Save failures are provoked by putting a folder where the file belongs. A refused ordinary
 * change is rolled back in memory, while held changes stay in memory until some later save writes
 * them all.
 */
#include "core/preferences/preferences_store.h"

#include "support/log_capture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace zarvo {
namespace {

// A failed open is recorded as a test failure with the error text, and the caller gets null. It
// uses EXPECT because ASSERT returns without a value, which a function with a result cannot do.
std::shared_ptr<PreferencesStore> openStore(const QString& path) {
    auto store = PreferencesStore::open(path);
    EXPECT_TRUE(store.has_value()) << (store ? "" : store.error().toStdString());
    return store ? *store : nullptr;
}

// A failed ASSERT only leaves this helper, and the calling test goes on. The file is closed when f
// is destroyed, so the bytes can be read as soon as the call returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison proves
// that the file exists only when the expected bytes are not empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PreferencesStore, ValuesWrittenByOneStoreReadBackTypedByTheNext) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("nested/preferences.json"));
    {
        // The block ends this store before the next one is opened, so the values checked below
        // come from the file.
        auto store = openStore(path);
        ASSERT_TRUE(store->set(QStringLiteral("flag"), StoredValue(true)));
        ASSERT_TRUE(store->set(QStringLiteral("port"), StoredValue(qint64(12334))));
        ASSERT_TRUE(store->set(QStringLiteral("negative"), StoredValue(qint64(-7))));
        // Written as a plain 1, this would read back as a whole number, so the file must keep the
        // sign that it was a double. The text "42" below guards the same rule between text and
        // numbers.
        ASSERT_TRUE(store->set(QStringLiteral("whole-double"), StoredValue(1.0)));
        ASSERT_TRUE(store->set(QStringLiteral("double"), StoredValue(0.1)));
        ASSERT_TRUE(store->set(QStringLiteral("text"), StoredValue(QStringLiteral("Türkiye \"quoted\" 😀"))));
        ASSERT_TRUE(store->set(QStringLiteral("number-text"), StoredValue(QStringLiteral("42"))));
        ASSERT_TRUE(store->set(QStringLiteral("list"), StoredValue(QStringLiteral("a;b;c"))));
        ASSERT_TRUE(store->set(QStringLiteral("gone"), StoredValue(false)));
        ASSERT_TRUE(store->remove(QStringLiteral("gone")));
    }
    auto reopened = openStore(path);
    EXPECT_EQ(reopened->get(QStringLiteral("flag")), StoredValue(true));
    EXPECT_EQ(reopened->get(QStringLiteral("port")), StoredValue(qint64(12334)));
    EXPECT_EQ(reopened->get(QStringLiteral("negative")), StoredValue(qint64(-7)));
    EXPECT_EQ(reopened->get(QStringLiteral("whole-double")), StoredValue(1.0));
    EXPECT_EQ(reopened->get(QStringLiteral("double")), StoredValue(0.1));
    EXPECT_EQ(reopened->get(QStringLiteral("text")), StoredValue(QStringLiteral("Türkiye \"quoted\" 😀")));
    EXPECT_EQ(reopened->get(QStringLiteral("number-text")), StoredValue(QStringLiteral("42")));
    EXPECT_EQ(reopened->get(QStringLiteral("list")), StoredValue(QStringLiteral("a;b;c")));
    EXPECT_FALSE(reopened->contains(QStringLiteral("gone")));
    // Nine keys were set and "gone" was removed again, which leaves eight.
    EXPECT_EQ(reopened->keys().size(), 8);
    // Only the user may read the file or enter its folder: the file can hold keys and passwords.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // The folder is checked for the execute bits too, because on a folder these are what lets
    // someone enter it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others, 0);
}

TEST(PreferencesStore, MissingAndEmptyFilesAreEmptyStores) {
    test::TempHome home;
    EXPECT_TRUE(openStore(home.file(QStringLiteral("absent.json")))->keys().isEmpty());
    // Blank text is not a valid JSON document, so the store has to tell it apart from a broken
    // file, which would be moved aside and logged.
    writeFile(home.file(QStringLiteral("empty.json")), "  \n");
    EXPECT_TRUE(openStore(home.file(QStringLiteral("empty.json")))->keys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("absent.json"))));  // nothing written by reading
}

TEST(PreferencesStore, ABrokenFileIsMovedAsideWithAnErrorAndTheStoreStartsEmpty) {
    // The first text is cut off in the middle. The other two are valid JSON, but their root is a
    // list or a string and not an object, and that counts as broken too.
    for (const QByteArray& broken : {QByteArray("{\"region\": \"cn\", "), QByteArray("[1, 2]"), QByteArray("\"text\"")}) {
        test::TempHome home;
        const QString path = home.file(QStringLiteral("preferences.json"));
        writeFile(path, broken);
        // The capture must exist before the store is opened, because opening is what logs the
        // error.
        test::LogCapture logs;
        auto store = openStore(path);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->keys().isEmpty());

        // The pattern leaves the end of the name open. Each round has a home of its own, so
        // exactly one match means that this open moved the file once.
        const QStringList aside = QDir(home.path()).entryList({QStringLiteral("preferences.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << broken.toStdString();
        EXPECT_EQ(readFile(home.file(aside[0])), broken);  // the old file is kept as it was
        ASSERT_EQ(logs.records().size(), 1u);
        EXPECT_EQ(logs.records()[0].level, log::Level::Error);
        EXPECT_EQ(logs.records()[0].loggerName, QStringLiteral("preferences"));
        EXPECT_TRUE(logs.records()[0].message.startsWith(QStringLiteral("preferences file is unreadable, moved to [")));

        // The move has freed the path, so the next save creates a new file there and a later open
        // reads it without trouble.
        ASSERT_TRUE(store->set(QStringLiteral("region"), StoredValue(QStringLiteral("ru"))));
        EXPECT_EQ(openStore(path)->get(QStringLiteral("region")), StoredValue(QStringLiteral("ru")));
    }
}

TEST(PreferencesStore, AFileThatCannotBeReadIsAnErrorAndIsLeftAlone) {
    test::TempHome home;
    const QString path = home.subdir(QStringLiteral("preferences.json"));  // a folder in the file's place
    // Opened directly and not through openStore, which would report the expected error as a test
    // failure.
    auto store = PreferencesStore::open(path);
    ASSERT_FALSE(store.has_value());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(PreferencesStore, ListsAndObjectsAreDroppedOtherUnkeptKindsKeptUntilReplaced) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("preferences.json"));
    // A value nested 200,000 deep would cost memory and time at every save if it were kept.
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    // The number after "huge" is the largest unsigned 64-bit value, about twice what a qint64 can
    // hold, so it has no exact typed form in the store.
    writeFile(path, QByteArray::fromStdString(R"({"list": [1, 2], "object": {"a": 1}, "nothing": null, "deep": )" + deep +
                                              R"(, "huge": 18446744073709551615, "keep": 1})"));
    auto store = openStore(path);
    for (const char* key : {"list", "object", "deep"}) EXPECT_FALSE(store->contains(QString::fromLatin1(key))) << key;
    // For these kinds contains and get differ: the key is there, but there is no typed value to
    // hand out. Code that needs a value must look at the result of get and not at contains.
    for (const char* key : {"nothing", "huge"}) {
        EXPECT_TRUE(store->contains(QString::fromLatin1(key))) << key;
        EXPECT_FALSE(store->get(QString::fromLatin1(key)).has_value()) << key;
    }
    ASSERT_TRUE(store->set(QStringLiteral("nothing"), StoredValue(true)));
    // The 400,000 brackets of "deep" alone would exceed this limit, so a small file shows that the
    // dropped value was not written back.
    EXPECT_LT(QFileInfo(path).size(), 200);
    auto reopened = openStore(path);
    EXPECT_EQ(reopened->get(QStringLiteral("nothing")), StoredValue(true));
    // Saving another key must not lose an entry that the store itself cannot read as a typed
    // value.
    EXPECT_TRUE(reopened->contains(QStringLiteral("huge")));
    EXPECT_EQ(reopened->get(QStringLiteral("keep")), StoredValue(qint64(1)));
}

TEST(PreferencesStore, AFailedSaveLeavesMemoryAsOnDiskAndClearEmptiesBoth) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("preferences.json"));
    auto store = openStore(path);
    ASSERT_TRUE(store->set(QStringLiteral("a"), StoredValue(qint64(1))));
    // JSON has no form for NaN, so the change is refused, and the key must not stay behind in
    // memory either.
    EXPECT_FALSE(store->set(QStringLiteral("b"), StoredValue(std::nan(""))));
    EXPECT_FALSE(store->contains(QStringLiteral("b")));

    // A folder where the file must be renamed to: every save fails.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(store->set(QStringLiteral("a"), StoredValue(qint64(2))));
    // The refused change to 2 is undone, so memory still holds the 1 of the last good save. The
    // failed remove and clear below must leave the key in the same way.
    EXPECT_EQ(store->get(QStringLiteral("a")), StoredValue(qint64(1)));
    EXPECT_FALSE(store->remove(QStringLiteral("a")));
    EXPECT_TRUE(store->contains(QStringLiteral("a")));
    EXPECT_FALSE(store->clear());
    EXPECT_TRUE(store->contains(QStringLiteral("a")));

    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(store->clear());
    EXPECT_TRUE(openStore(path)->keys().isEmpty());
}

TEST(PreferencesStore, HeldChangesAreWrittenInOneSaveAsTheSameFileAsOneByOne) {
    test::TempHome home;
    // The same changes, saved one by one and held: the files end up the same.
    auto change = [](PreferencesStore& store) {
        ASSERT_TRUE(store.set(QStringLiteral("preferences_version"), StoredValue(qint64(1))));
        ASSERT_TRUE(store.set(QStringLiteral("region"), StoredValue(QStringLiteral("cn"))));
        ASSERT_TRUE(store.set(QStringLiteral("gone"), StoredValue(true)));
        ASSERT_TRUE(store.remove(QStringLiteral("gone")));
        // The second value for "region" replaces the first but keeps the key's place in the file,
        // between "preferences_version" and "enable-tls-fragment".
        ASSERT_TRUE(store.set(QStringLiteral("region"), StoredValue(QStringLiteral("ru"))));
        ASSERT_TRUE(store.set(QStringLiteral("enable-tls-fragment"), StoredValue(true)));
        EXPECT_FALSE(store.set(QStringLiteral("ratio"), StoredValue(std::nan(""))));  // refused while held too
    };
    const QString oneByOne = home.file(QStringLiteral("one-by-one.json"));
    change(*openStore(oneByOne));

    const QString held = home.file(QStringLiteral("held.json"));
    // The file starts with a key of its own, so the test can see that it stays untouched during
    // the hold and that the key survives the save.
    writeFile(held, R"({"kept": "x"})");
    auto store = openStore(held);
    store->holdSaves();
    change(*store);
    EXPECT_EQ(store->get(QStringLiteral("region")), StoredValue(QStringLiteral("ru")));  // read from memory
    EXPECT_EQ(readFile(held), R"({"kept": "x"})");                                       // the file is untouched
    EXPECT_TRUE(store->hasUnsavedChanges());
    ASSERT_TRUE(store->saveHeld());
    EXPECT_FALSE(store->hasUnsavedChanges());

    // The held file is the one-by-one file with its own key first.
    nlohmann::ordered_json withKept = {{"kept", "x"}};
    const auto writtenOneByOne = nlohmann::ordered_json::parse(readFile(oneByOne).toStdString());
    for (const auto& [k, v] : writtenOneByOne.items()) withKept[k] = v;
    // Comparing the dumps makes the order of the keys count, while spacing in the two files does
    // not.
    EXPECT_EQ(nlohmann::ordered_json::parse(readFile(held).toStdString()).dump(), withKept.dump());
    EXPECT_EQ(QFileInfo(held).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // After the held save, each change is written at once again.
    ASSERT_TRUE(store->set(QStringLiteral("region"), StoredValue(QStringLiteral("tr"))));
    EXPECT_EQ(openStore(held)->get(QStringLiteral("region")), StoredValue(QStringLiteral("tr")));
}

TEST(PreferencesStore, HeldChangesThatCannotBeSavedStayInMemoryUntilASaveSucceeds) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("preferences.json"));
    auto store = openStore(path);
    store->holdSaves();
    ASSERT_TRUE(store->clear());
    ASSERT_TRUE(store->set(QStringLiteral("region"), StoredValue(QStringLiteral("ru"))));
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file must go: the save fails
    // A failed saveHeld still ends the hold, but unlike a failed ordinary set it does not roll
    // anything back: the changes stay in memory and are reported as unsaved.
    EXPECT_FALSE(store->saveHeld());
    EXPECT_FALSE(store->savesHeld());
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->get(QStringLiteral("region")), StoredValue(QStringLiteral("ru")));

    ASSERT_TRUE(QDir(path).removeRecursively());
    // This ordinary set writes everything in memory, so the earlier "region" reaches the disk
    // together with the new key.
    ASSERT_TRUE(store->set(QStringLiteral("intro_completed"), StoredValue(true)));
    EXPECT_FALSE(store->hasUnsavedChanges());
    auto reopened = openStore(path);
    EXPECT_EQ(reopened->get(QStringLiteral("region")), StoredValue(QStringLiteral("ru")));
    EXPECT_EQ(reopened->get(QStringLiteral("intro_completed")), StoredValue(true));
}

TEST(PreferencesStore, HeldSavesWriteNothingWhenNothingChanged) {
    test::TempHome home;
    const QString path = home.file(QStringLiteral("preferences.json"));
    writeFile(path, R"({"region": "ru", "ratio": 1})");
    auto store = openStore(path);
    // An absent key removed and the stored value set again change nothing.
    store->holdSaves();
    ASSERT_TRUE(store->remove(QStringLiteral("absent")));
    ASSERT_TRUE(store->set(QStringLiteral("region"), StoredValue(QStringLiteral("ru"))));
    EXPECT_FALSE(store->hasUnsavedChanges());
    ASSERT_TRUE(store->saveHeld());
    // The whole text is compared, so even a save that changed nothing but the spacing would show.
    EXPECT_EQ(readFile(path), R"({"region": "ru", "ratio": 1})");

    // The same number of another kind is a change: it reads back as the kind written.
    store->holdSaves();
    // The 1 in the file is read as a whole number. Setting the double 1.0 must therefore not be
    // taken for the same value, or the reopened store would return the wrong kind.
    ASSERT_TRUE(store->set(QStringLiteral("ratio"), StoredValue(1.0)));
    EXPECT_TRUE(store->hasUnsavedChanges());
    ASSERT_TRUE(store->saveHeld());
    EXPECT_EQ(openStore(path)->get(QStringLiteral("ratio")), StoredValue(1.0));
}

}  // namespace
}  // namespace zarvo
