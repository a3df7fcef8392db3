// The backup of the per-app choices (document, clipboard and file, strict reading) and the
// sharing of departures from the automatic list through the tracker's new-issue address.

#include "features/per_app_proxy/per_app_test_env.h"

#include <QFile>
#include <QUrlQuery>

namespace zarvo {
namespace {

using test::PerAppTest;

constexpr auto In = AppProxyMode::include;

// The helpers go straight to the disk, so the tests can check an exported file byte by byte and
// hand the import content that the export would not write.
class PerAppBackupTest : public PerAppTest {
protected:
    // A file that cannot be opened reads as no bytes, so a failed export shows up in the caller's
    // check of the content.
    QByteArray readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The assertion ends this helper alone and the test goes on. The bytes are flushed when the
    // local QFile closes, so a caller can read the file as soon as this returns.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The exact text is pinned: two spaces of indentation, include before exclude, selected before
// deselected, and an empty list on one line.
TEST_F(PerAppBackupTest, TheDocumentHasItsKeysInOrderAndReadsBack) {
    PerAppProxyBackup backup;
    backup.include = {{"org.a", "org.b"}, {"org.c"}};
    EXPECT_EQ(backup.toDocument(), QStringLiteral("{\n  \"include\": {\n    \"selected\": [\n      \"org.a\",\n      \"org.b\"\n    ],\n"
                                                  "    \"deselected\": [\n      \"org.c\"\n    ]\n  },\n  \"exclude\": {\n"
                                                  "    \"selected\": [],\n    \"deselected\": []\n  }\n}"));
    EXPECT_EQ(PerAppProxyBackup::fromDocument(backup.toDocument()), backup);
    EXPECT_EQ(PerAppProxyBackup::fromFileContent(backup.toFileContent()), backup);
    EXPECT_EQ(backup.include.toString(), QStringLiteral("PerAppProxyBackupMode(selected: [org.a, org.b], deselected: [org.c])"));
    // A missing key and a null both read as an empty list. The reading is strict about values of
    // the wrong type, not about absent ones.
    EXPECT_EQ(PerAppProxyBackup::fromDocument(QStringLiteral("{}")), PerAppProxyBackup{});
    EXPECT_EQ(PerAppProxyBackup::fromDocument(QStringLiteral("{\"include\": null, \"exclude\": {\"selected\": null}}")),
              PerAppProxyBackup{});
    EXPECT_EQ(sharingBody({"org.a"}, {}), QStringLiteral("{\n  \"addedPkgs\": [\n    \"org.a\"\n  ],\n  \"removedPkgs\": []\n}"));
}

TEST_F(PerAppBackupTest, ExportAndImportTravelThroughClipboardAndFile) {
    // The flags are added bits: 1 is chosen by the user, 2 is refused by the user, 4 comes from
    // the automatic list. So 5 is automatic and chosen, 6 is automatic and refused, and a bare 4
    // carries no user choice.
    seed({"include:sel=1", "include:auto=4", "include:refused=6", "exclude:x=5", "exclude:y=2"});
    EXPECT_TRUE(run(member(In)->exportClipboard()));
    ASSERT_TRUE(clipboard->content.has_value());
    const auto exported = PerAppProxyBackup::fromDocument(*clipboard->content);
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(exported->include, (PerAppProxyBackupMode{{"sel"}, {"refused"}})) << "automatic-only entries are not part of it";
    EXPECT_EQ(exported->exclude, (PerAppProxyBackupMode{{"x"}, {"y"}}));
    EXPECT_EQ(toasts->successes, QStringList{"Added to clipboard successfully"});

    // Nothing here creates the folder `out`, so the export has to make it.
    picker->savePath = home.file(QStringLiteral("out/backup.json"));
    EXPECT_TRUE(run(member(In)->exportFile()));
    const QByteArray file = readFile(*picker->savePath);
    // In a file the document is encoded once more as a single JSON string, hence the opening quote
    // and the escaped line break. The clipboard holds the plain document.
    EXPECT_TRUE(file.startsWith("\"{\\n  \\\"include\\\"")) << file.left(40).toStdString();

    ASSERT_TRUE(dao()->clearAll(In).has_value());
    ASSERT_TRUE(dao()->clearAll(AppProxyMode::exclude).has_value());
    // Both automatic rows start without a user choice, so whatever the import adds to them can be
    // told apart from what was there.
    seed({"include:auto=4", "include:refused=4"});
    picker->openPath = picker->savePath;
    EXPECT_TRUE(run(member(std::nullopt)->importFile())) << "import needs no list";
    // The import sets user bits and keeps the automatic one: refused goes from 4 to 6. The row
    // exclude:x was 5 when exported and returns as 1, because the backup does not carry the
    // automatic bit.
    EXPECT_EQ(rows(), (QStringList{"exclude:x=1", "exclude:y=2", "include:auto=4", "include:refused=6", "include:sel=1"}));
    EXPECT_EQ(toasts->successes.last(), QStringLiteral("Imported successfully"));

    // Only the user bits are cleared: refused falls from 6 back to 4, while rows without the
    // automatic bit disappear. The exclude rows go too, although the import runs through the
    // include member.
    clipboard->content = PerAppProxyBackup{}.toDocument();
    EXPECT_TRUE(run(member(In)->importClipboard()));
    EXPECT_EQ(rows(), (QStringList{"include:auto=4", "include:refused=4"})) << "an empty backup clears every user choice";
}

TEST_F(PerAppBackupTest, AMalformedBackupIsRefusedAndChangesNothing) {
    const QStringList before{"include:a=1", "include:b=6", "exclude:c=2"};
    seed(before);
    // The third entry is the form a file has, which the clipboard does not accept. In the sixth,
    // one number beside a valid name is enough to refuse the whole document.
    const char* documents[] = {
        "not json",
        "[]",
        "\"{}\"",
        "{\"include\": []}",
        "{\"exclude\": \"x\"}",
        "{\"include\": {\"selected\": [\"ok\", 3]}}",
        "{\"include\": {\"deselected\": {}}}",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // The recorder keeps adding up, so it is emptied to make each pass see its own notice
        // only.
        toasts->errors.clear();
        clipboard->content = QString::fromUtf8(document);
        EXPECT_FALSE(run(member(In)->importClipboard()));
        EXPECT_EQ(toasts->errors, QStringList{"Failed to import"});
        // rows() answers in sorted order, which puts exclude:c before the include rows, so the
        // seeded list has to be sorted before the two are compared.
        QStringList expected = before;
        expected.sort();
        EXPECT_EQ(rows(), expected);
    }
    EXPECT_TRUE(logs.messages(QStringLiteral("PerAppProxy")).contains(QStringLiteral("error importing from clipboard")));

    toasts->errors.clear();
    clipboard->content.reset();
    EXPECT_FALSE(run(member(In)->importClipboard()));
    EXPECT_EQ(toasts->errors, QStringList{"Failed to import"}) << "an empty clipboard fails";

    // A file holding the document itself (not as one JSON string) does not import.
    const QString direct = home.file(QStringLiteral("direct.json"));
    writeFile(direct, PerAppProxyBackup{{{"z"}, {}}, {}}.toDocument().toUtf8());
    picker->openPath = direct;
    toasts->errors.clear();
    EXPECT_FALSE(run(member(In)->importFile()));
    EXPECT_EQ(toasts->errors, QStringList{"Failed to import"});
    picker->openPath = home.file(QStringLiteral("missing.json"));
    EXPECT_FALSE(run(member(In)->importFile()));
    // The log tells a missing file from one whose content is refused; the return value is false
    // for both.
    EXPECT_TRUE(logs.anyContains(QStringLiteral("File does not exist: path = ")));
    QStringList expected = before;
    expected.sort();
    EXPECT_EQ(rows(), expected);

    // A cancelled dialog is quiet.
    toasts->errors.clear();
    picker->openPath.reset();
    EXPECT_FALSE(run(member(In)->importFile()));
    picker->savePath.reset();
    EXPECT_FALSE(run(member(In)->exportFile()));
    // A chosen name that ends in .txt stops the export as quietly as a cancelled dialog: no file
    // is written and no error is shown.
    picker->savePath = home.file(QStringLiteral("backup.txt"));
    EXPECT_FALSE(run(member(In)->exportFile()));
    EXPECT_FALSE(QFile::exists(*picker->savePath));
    EXPECT_TRUE(toasts->errors.isEmpty());
}

TEST_F(PerAppBackupTest, ExportsLogTheirOwnWarning) {
    // The parent of this path is made a plain file on the next line, so the folder cannot be
    // created and the export fails on the disk, not on the name.
    picker->savePath = home.file(QStringLiteral("blocked/backup.json"));
    writeFile(home.file(QStringLiteral("blocked")), "a file where the folder should be");
    EXPECT_FALSE(run(member(In)->exportFile()));
    EXPECT_EQ(toasts->errors, QStringList{"Failed to create file"});
    EXPECT_TRUE(logs.messages(QStringLiteral("PerAppProxy")).contains(QStringLiteral("error exporting per-app proxy selection to json file")));
}

// A departure is a user choice that disagrees with the published list. A chosen package missing
// from the list counts as added, and a refused package that is on it counts as removed.
TEST_F(PerAppBackupTest, SharingSendsTheDeparturesFromTheAutomaticList) {
    setPref(ConfigOptions::region, Region::ru);
    publish("proxy_ru", "org.listed\norg.refused\norg.kept\n");
    // org.mine (1) is chosen but not listed, so it is added; org.refused (6) is listed but
    // refused, so it is removed. org.kept (5) agrees with the list, and org.off (2) refuses
    // something the list does not hold, so neither is shared.
    seed({"include:org.mine=1", "include:org.kept=5", "include:org.refused=6", "include:org.off=2"});
    dialogs->answers = {true};
    EXPECT_TRUE(run(member(In)->shareOnGithub()));
    // The launch is waited for, not taken to have happened by the time the task ends.
    ASSERT_TRUE(test::waitUntil([&] { return launcher->launched.size() == 1; }));
    const QUrl url = launcher->launched.front();
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("https://tracker.example/lists/issues/new"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), QStringLiteral("ru | Proxy"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("```\n") + sharingBody({"org.mine"}, {"org.refused"}) + QStringLiteral("\n```"));
    // The decoded query values above would look the same with or without proper encoding, so the
    // encoded address is checked by itself.
    EXPECT_FALSE(url.toEncoded().contains(' ')) << "percent-encoded";
    EXPECT_TRUE(url.toEncoded().contains("%0A"));
    EXPECT_TRUE(dialogs->calls.contains(QStringLiteral("showConfirmation")));
}

TEST_F(PerAppBackupTest, SharingStopsWhenThereIsNothingToShareNoListOrNoConsent) {
    setPref(ConfigOptions::region, Region::ru);
    publish("proxy_ru", "org.kept\n");
    // The only choice is already on the list, so there is no departure and the user is told so.
    seed({"include:org.kept=5"});
    EXPECT_FALSE(run(member(In)->shareOnGithub()));
    EXPECT_EQ(toasts->infos, QStringList{"Your selections are already in the auto-list"});

    // This row joins org.kept and gives a departure to share, so the flow now gets as far as the
    // confirmation.
    seed({"include:org.mine=1"});
    dialogs->answers = {false};
    EXPECT_FALSE(run(member(In)->shareOnGithub())) << "declined";

    // The notice from the first attempt is still recorded and would spoil the check for silence
    // below.
    toasts->infos.clear();
    setPref(ConfigOptions::region, Region::af);
    EXPECT_FALSE(run(member(In)->shareOnGithub())) << "no list for the region";
    EXPECT_TRUE(toasts->infos.isEmpty());
    EXPECT_FALSE(run(member(std::nullopt)->shareOnGithub())) << "no list while off";
    // A launch that was still queued would be missed without this, and the check for none would
    // pass too early.
    test::drainEvents();
    EXPECT_TRUE(launcher->launched.isEmpty());
}

}  // namespace
}  // namespace zarvo
