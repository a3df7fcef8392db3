// The add-profile sheet over the real profile stack and a loopback subscription server: the
// clipboard, a chosen file (UTF-8 or not), the manual form, Cancel during a download, a URL given
// to the sheet, and closing once a profile has been added.

#include "features/profile/widget/add_profile_manual.h"
#include "features/profile/widget/add_profile_modal.h"
#include "features/profile/widget/free_btns.h"

#include "core/dialog/recording_dialog_service.h"
#include "core/exchange/recording_exchange.h"
#include "features/profile/notifier/add_profile_notifier.h"
#include "features/profile/notifier/free_profiles_notifier.h"
#include "features/profile/profile_test_env.h"
#include "ui/custom_text_form_field.h"
#include "ui/theme/theme.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Fixture around one sheet at a time. The clipboard, the file picker and the dialogs are fakes
// that the tests fill and read, downloads go to the loopback server, and closed records the
// sheet's requests to be closed.
class AddProfileModalTest : public test::ProfileStackTest {
protected:
    // The fakes are passed as their interface types, as the providers expect them, while the
    // fixture keeps the concrete pointers to script them. The free list's address is pointed at
    // the loopback server too.
    std::vector<state::Override> extraOverrides() override {
        return {clipboardServiceProvider.overrideWithValue(std::static_pointer_cast<ClipboardService>(clipboard)),
                filePickerServiceProvider.overrideWithValue(std::static_pointer_cast<FilePickerService>(picker)),
                dialogServiceProvider.overrideWithValue(std::static_pointer_cast<DialogService>(dialogs)),
                freeProfilesAddressProvider.overrideWithValue(server.url(QStringLiteral("/free.json")))};
    }
    // Two subscriptions are on offer: /sub answers at once with plain links, and /slow holds its
    // answer, so a download from it stays in the loading state until it is cancelled.
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
        repository();
        server.serve("/sub", test::fixture(QStringLiteral("plain_links.txt")));
        server.serve("/slow", test::SubscriptionServer::Route{200, {}, {}, true});
    }
    // The sheet was built on the container, so it goes before the base class tears its part down.
    void TearDown() override {
        sheet.reset();
        ProfileStackTest::TearDown();
    }
    // Replaces the sheet and its spy. The spy is attached before the sheet is shown, so a request
    // to close made early is not missed.
    void open(std::optional<QString> url = std::nullopt) {
        sheet = std::make_unique<AddProfileModal>(*container, std::move(url));
        closed = std::make_unique<QSignalSpy>(sheet.get(), &ui::OverlayPanel::closeRequested);
        sheet->resize(456, 600);
        sheet->show();
    }
    // Searches the sheet, or just one part of it when within is given. QAbstractButton covers push
    // buttons, tool buttons and check boxes alike. A missing button ends this helper, not the
    // calling test.
    void click(const char* name, QWidget* within = nullptr) {
        auto* button = (within ? within : sheet.get())->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Waits for the stored profile and the request to close together, in whichever order they
    // come, and returns false when the time runs out.
    bool addedAndClosed(std::size_t count) {
        return test::waitUntil([&] { return profiles().size() == count && !closed->isEmpty(); });
    }
    // Writes the bytes as they are, without any text encoding, which the test with a Latin-1 file
    // needs. The file is closed when the function returns, so the contents are on disk before the
    // sheet reads them.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(home.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<RecordingDialogService> dialogs = std::make_shared<RecordingDialogService>();
    std::unique_ptr<AddProfileModal> sheet;
    std::unique_ptr<QSignalSpy> closed;
};

TEST_F(AddProfileModalTest, TheClipboardIsAddedWithTheLoadingViewAndTheSheetClosesOnSuccess) {
    open();
    EXPECT_EQ(sheet->currentPage(), sheet->optionsPage());
    // For a width of 456 the buttons are 130 high, and the sheet's height comes to 130 + 52 + 32 =
    // 214.
    const int size = AddProfileModal::buttonSize(456);
    EXPECT_EQ(size, 130);
    EXPECT_EQ(sheet->heightForWidth(456), size + 52 + 32) << "fixed while the free list is hidden";
    EXPECT_EQ(sheet->findChild<QToolButton*>(QStringLiteral("add_from_clipboard_button"))->height(), size);

    // The held route keeps the loading view up, so there is something to cancel.
    clipboard->content = server.url(QStringLiteral("/slow"));
    click("add_from_clipboard_button");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->currentPage() == sheet->loadingView(); }));
    EXPECT_TRUE(closed->isEmpty());
    // Cancel releases the holder: the download stops, the page comes back, and nothing is alerted.
    click("cancel");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->currentPage() == sheet->optionsPage(); }));
    // An alert raised late by the cancelled download would turn up while these events run.
    test::drainEvents();
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_TRUE(closed->isEmpty());
    EXPECT_TRUE(profiles().empty());

    // The same sheet must still work after a cancelled attempt.
    clipboard->content = server.url(QStringLiteral("/sub"));
    click("add_from_clipboard_button");
    ASSERT_TRUE(addedAndClosed(1));
}

TEST_F(AddProfileModalTest, AGivenUrlIsAddedShortlyAfterTheSheetFirstShows) {
    // Started before the sheet is built, so the measured time covers the whole delay and cannot
    // come out shorter than it.
    QElapsedTimer clock;
    clock.start();
    open(server.url(QStringLiteral("/slow")));
    // Straight after showing, the options are still there: the given URL waits for kUrlDelay.
    EXPECT_EQ(sheet->currentPage(), sheet->optionsPage());
    ASSERT_TRUE(test::waitUntil([&] { return sheet->currentPage() == sheet->loadingView(); }));
    EXPECT_GE(clock.elapsed(), AddProfileModal::kUrlDelay.count());
    // Cancel should interrupt a download that has really begun, so the request has to reach the
    // server first.
    ASSERT_TRUE(test::waitUntil([&] { return server.hits("/slow") == 1; }));
    click("cancel");
    ASSERT_TRUE(test::waitUntil([&] { return sheet->currentPage() == sheet->optionsPage(); }));

    // The URL is handed over when a sheet is built, so the second one needs a new sheet.
    sheet.reset();
    open(server.url(QStringLiteral("/sub")));
    ASSERT_TRUE(addedAndClosed(1));
}

TEST_F(AddProfileModalTest, AChosenFileIsAddedWhenItIsUtf8Text) {
    open();
    // The byte E9 is é in Latin-1. In UTF-8 it opens a sequence of three bytes, and here nothing
    // follows it, so the file is not valid UTF-8.
    picker->openPath = writeFile(QStringLiteral("latin1.txt"), "vless://a@b.example.com:443#N\xe9");
    click("add_from_file_button");
    ASSERT_TRUE(test::waitUntil([&] { return !toasts->errors.isEmpty(); }));
    EXPECT_EQ(toasts->errors.front(), QStringLiteral("Failed to add profile: the file is not UTF-8 text"));
    // One request so far, for opening a file, with txt and json as the choices.
    EXPECT_EQ(picker->requests, QStringList{QStringLiteral("open .txt json")});
    EXPECT_TRUE(profiles().empty());

    picker->openPath = std::nullopt;  // cancelled: nothing happens
    click("add_from_file_button");
    test::drainEvents();
    EXPECT_EQ(sheet->currentPage(), sheet->optionsPage());

    // The failed and the cancelled attempt have left the sheet usable, and the third one succeeds.
    picker->openPath = writeFile(QStringLiteral("links.txt"), test::fixture(QStringLiteral("plain_links.txt")));
    click("add_from_file_button");
    ASSERT_TRUE(addedAndClosed(1));
}

TEST_F(AddProfileModalTest, TheManualFormValidatesAndSendsItsOverride) {
    open();
    click("add_manually_button");
    ASSERT_NE(sheet->manualPage(), nullptr);
    AddProfileManual* form = sheet->manualPage();
    EXPECT_EQ(sheet->currentPage(), form);

    // Nothing is sent while a field is invalid; the error lines appear without moving the fields.
    test::drainEvents();
    auto* addButton = form->findChild<QPushButton*>(QStringLiteral("add"));
    ASSERT_NE(addButton, nullptr);
    // Read after the events have been run, once the layout has settled, so that a later shift can
    // only come from the error lines.
    const int urlTop = form->url()->geometry().top();
    const int addTop = addButton->geometry().top();
    click("add", form);
    test::drainEvents();
    EXPECT_TRUE(form->url()->findChild<QLabel*>(QStringLiteral("fieldError"))->isVisible());
    EXPECT_EQ(form->url()->geometry().top(), urlTop);
    EXPECT_EQ(addButton->geometry().top(), addTop);
    // validate() returns no value for a valid field, which this turns into an empty string; an
    // empty message therefore means the field is fine.
    const auto message = [&](CustomTextFormField* field) { return field->validate().value_or(QString()); };
    EXPECT_EQ(message(form->name()), QStringLiteral("Name is required"));
    EXPECT_EQ(message(form->url()), QStringLiteral("Invalid URL"));
    form->url()->setText(QStringLiteral("not a url"));
    EXPECT_EQ(message(form->url()), QStringLiteral("Invalid URL"));
    form->name()->setText(QStringLiteral("   "));
    EXPECT_EQ(message(form->name()), QString()) << "blanks pass the name check";
    test::drainEvents();
    // The one press of add so far was made with invalid fields and must not have reached the
    // server.
    EXPECT_EQ(server.hits("/sub"), 0);

    // Hours are split into days and a rest: 30 is 24 + 6, so "1 day 6 hours". For 24 and 96 the
    // rest is 0 and the hours are left out, but the blank after the days part stays, which is why
    // those texts end in a space.
    const std::pair<int, const char*> texts[] = {{0, "Auto"}, {5, "5 hours"}, {24, "1 day "}, {30, "1 day 6 hours"}, {96, "4 days "}};
    for (const auto& [hours, shown] : texts) {
        form->slider()->setValue(hours);
        EXPECT_EQ(form->intervalText()->text(), QString::fromUtf8(shown)) << hours;
    }

    // Leaving the page forgets the form.
    click("closeManual");
    EXPECT_EQ(sheet->currentPage(), sheet->optionsPage());
    click("add_manually_button");
    // The page is asked for again inside the wait, and form is set anew afterwards, because the
    // pointer taken before leaving must not be relied on.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->manualPage() && sheet->manualPage()->name()->text().isEmpty(); }));
    form = sheet->manualPage();
    // The slider stood at 96 when the page was left, so 0 shows that its value was dropped too.
    EXPECT_EQ(form->slider()->value(), 0);

    // The switch hides the interval, which is still sent.
    form->name()->setText(QStringLiteral("  Work "));
    // The blanks around the name and the URL are there to be trimmed: the download works and the
    // name is stored as "Work".
    form->url()->setText(QStringLiteral(" ") + server.url(QStringLiteral("/sub")) + QStringLiteral(" "));
    form->slider()->setValue(30);
    form->disableAutoUpdate()->setChecked(true);
    // isHidden reports the block's own state, whatever its ancestors do.
    ASSERT_TRUE(test::waitUntil([&] { return form->intervalBlock()->isHidden(); }));
    click("add", form);
    ASSERT_TRUE(addedAndClosed(1));
    const auto added = profiles().front().userOverride();
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->name, QStringLiteral("Work"));
    EXPECT_TRUE(added->isAutoUpdateDisable);
    // The interval set before the switch is kept as 30 hours beside the disabled flag.
    EXPECT_EQ(added->updateInterval, 30);
}

// A form with one field valid and the other not sends nothing: no request, no profile, and the
// sheet stays on the form showing the invalid field's error.
TEST_F(AddProfileModalTest, AHalfValidManualFormSendsNothing) {
    open();
    click("add_manually_button");
    ASSERT_NE(sheet->manualPage(), nullptr);
    const QString good = server.url(QStringLiteral("/sub"));
    // Each row leaves the other half invalid, so neither check can stand in for both.
    const struct {
        QString name, url;
        const char* invalid;
        QString error;
    } rows[] = {{QStringLiteral("Work"), QStringLiteral("not a url"), "url", QStringLiteral("Invalid URL")},
                {QString(), good, "name", QStringLiteral("Name is required")}};
    for (const auto& row : rows) {
        AddProfileManual* form = sheet->manualPage();
        // Text is typed into the inner editor, as a user would do it. The form is the same in both
        // rounds, so each field is cleared first; in the second round that leaves the name empty,
        // since typing an empty string does nothing.
        for (auto [field, typed] : {std::pair{form->name(), row.name}, std::pair{form->url(), row.url}}) {
            auto* edit = qobject_cast<QLineEdit*>(field->editor());
            edit->clear();
            QTest::keyClicks(edit, typed);
        }
        click("add", form);
        test::drainEvents();
        // The fields carry the object names "url" and "name", which the table uses to say where
        // the error must appear.
        auto* invalid = form->findChild<CustomTextFormField*>(QString::fromLatin1(row.invalid));
        auto* error = invalid->findChild<QLabel*>(QStringLiteral("fieldError"));
        EXPECT_TRUE(error->isVisible()) << row.invalid;
        EXPECT_EQ(error->text(), row.error);
        EXPECT_EQ(sheet->currentPage(), form) << row.invalid;
        EXPECT_TRUE(closed->isEmpty()) << row.invalid;
        EXPECT_EQ(server.hits("/sub"), 0) << row.invalid;
        EXPECT_TRUE(profiles().empty()) << row.invalid;
    }
}

TEST_F(AddProfileModalTest, TheFreeSwitchShowsTheListAndEnlargesTheSheetAndHelpExplains) {
    // 204 means an answer without content, which the list must report as nothing found.
    server.serve("/free.json", test::SubscriptionServer::Route{204, {}, {}, false});
    open();
    const int base = sheet->heightForWidth(456);
    auto* freeSwitch = sheet->findChild<QCheckBox*>(QStringLiteral("freeSwitch"));
    // Switching on creates the list and adds exactly kFreeListHeight to the sheet; switching off
    // removes it and gives the height back.
    freeSwitch->setChecked(true);
    ASSERT_NE(sheet->freeList(), nullptr);
    EXPECT_EQ(sheet->heightForWidth(456), base + AddProfileModal::kFreeListHeight);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->freeList()->message().isEmpty(); }));
    EXPECT_EQ(sheet->freeList()->message(), QStringLiteral("No free subscription was found"));
    freeSwitch->setChecked(false);
    EXPECT_EQ(sheet->freeList(), nullptr);
    EXPECT_EQ(sheet->heightForWidth(456), base);

    click("help");
    // The dialog service records the name of each call, so the help is checked without a window
    // opening.
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->calls.contains(QStringLiteral("showNoActiveProfile")); }));
}

}  // namespace
}  // namespace zarvo
