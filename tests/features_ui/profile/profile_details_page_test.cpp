// The profile details page over the real profile stack: a remote and a local profile, the update
// settings, the name's validation and a save right after an edit in the JSON editor.

#include "features/profile/overview/profile_details_page.h"
#include "features/profile/widget/json_editor/json_editor.h"

#include "features/profile/profile_test_env.h"
#include "ui/theme/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

class ProfileDetailsPageTest : public test::ProfileStackTest {
protected:
    void SetUp() override {
        ProfileStackTest::SetUp();
        ui::Animations::setEnabled(false);
    }
    void TearDown() override {
        page.reset();
        ProfileStackTest::TearDown();
    }
    QString addRemote() {
        server.serve("/sub", test::fixture(QStringLiteral("links_with_headers.txt")),
                     {{"subscription-userinfo", "upload=100; download=200; total=1000; expire=1893456000"}});
        EXPECT_TRUE(run(repository()->upsertRemote(server.url(QStringLiteral("/sub")))).has_value());
        return profiles().front().id();
    }
    QString addLocal() {
        EXPECT_TRUE(run(repository()->addLocal(QString::fromUtf8(test::fixture(QStringLiteral("core_config.json"))))).has_value());
        for (const auto& p : profiles())
            if (p.isLocal()) return p.id();
        return {};
    }
    void open(const QString& id) {
        page = std::make_unique<ProfileDetailsPage>(*container, id, [this] { ++backs; });
        page->resize(900, 900);
        page->show();
        ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("name") != nullptr; }));
    }
    template <class W>
    W* find(const char* name) {
        return page->findChild<W*>(QString::fromLatin1(name));
    }
    bool shown(const char* name) {
        auto* w = find<QWidget>(name);
        return w && w->isVisibleTo(page.get());
    }

    std::unique_ptr<ProfileDetailsPage> page;
    int backs = 0;
};

TEST_F(ProfileDetailsPageTest, ARemoteProfileShowsItsUpdateSettingsAndFigures) {
    open(addRemote());
    EXPECT_TRUE(shown("url"));
    EXPECT_TRUE(shown("subscription"));
    auto* slider = find<QSlider>("intervalSlider");
    ASSERT_NE(slider, nullptr);
    // Its own interval of 12 hours places the slider; the override has none yet.
    EXPECT_EQ(slider->value(), 12);
    EXPECT_EQ(find<QLabel>("sliderValue")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLabel>("intervalText")->text(), QStringLiteral("Auto"));
    auto* save = find<QPushButton>("save");
    EXPECT_FALSE(save->isEnabled());

    for (auto [hours, text] : {std::pair{30, "1 day 6 hours"}, std::pair{24, "1 day "}, std::pair{5, "5 hours"}, std::pair{0, "Auto"}}) {
        slider->setValue(hours);
        EXPECT_EQ(find<QLabel>("intervalText")->text(), QString::fromUtf8(text));
    }
    EXPECT_TRUE(save->isEnabled());
    find<QCheckBox>("disableAutoUpdate")->setChecked(true);
    EXPECT_FALSE(shown("intervalBlock"));
    find<QCheckBox>("disableAutoUpdate")->setChecked(false);
    EXPECT_TRUE(shown("intervalBlock"));

    // Arrow down on the slider moves the focus onward and leaves the value.
    slider->setValue(7);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Down);
    EXPECT_EQ(slider->value(), 7);
    EXPECT_FALSE(slider->hasFocus());
}

TEST_F(ProfileDetailsPageTest, ALocalProfileShowsNoUpdateSettings) {
    open(addLocal());
    for (const char* name : {"url", "disableAutoUpdate", "intervalSlider", "subscription"}) EXPECT_FALSE(shown(name)) << name;
    EXPECT_NE(page->jsonEditor(), nullptr);
}

TEST_F(ProfileDetailsPageTest, AnEmptyNameIsRefusedAndNothingIsSaved) {
    const QString id = addLocal();
    const QByteArray before = profileFile(id);
    open(id);
    auto* field = find<QLineEdit>("field");
    field->clear();
    QTest::keyClicks(field, QStringLiteral("x"));
    field->clear();
    ASSERT_TRUE(find<QPushButton>("save")->isEnabled());
    page->save();
    test::drainEvents();
    EXPECT_EQ(find<QLabel>("fieldError")->text(), QStringLiteral("Name is required"));
    EXPECT_TRUE(toasts->successes.isEmpty());
    EXPECT_EQ(profileFile(id), before);
    EXPECT_EQ(backs, 0);
}

// Save follows the holder: an edit of the editor enables it once its report has arrived; with Save
// enabled, a press right after a further edit saves that edit too.
TEST_F(ProfileDetailsPageTest, SaveRightAfterAnEditSavesThatEdit) {
    const QString id = addLocal();
    open(id);
    auto* editor = page->jsonEditor();
    ASSERT_NE(editor, nullptr);
    auto* model = editor->model();
    auto* save = find<QPushButton>("save");
    const QModelIndex server = model->indexAt({"config", "outbounds", "0", "server"}, json_editor::JsonTreeModel::valueColumn);
    ASSERT_TRUE(model->setData(server, QStringLiteral("first.example.net")));
    EXPECT_FALSE(save->isEnabled()) << "nothing reported yet";
    ASSERT_TRUE(test::waitUntil([&] { return save->isEnabled(); }));

    ASSERT_TRUE(model->setData(server, QStringLiteral("edited.example.net")));
    ASSERT_TRUE(editor->changeTimer()->isActive());  // the report is still pending
    save->click();
    ASSERT_TRUE(test::waitUntil([&] { return backs == 1; }));
    const auto stored = nlohmann::ordered_json::parse(profileFile(id).toStdString());
    EXPECT_EQ(stored["outbounds"][0]["server"], "edited.example.net");
    EXPECT_EQ(stored["log"]["level"], "warn");  // the rest of the stored document stays
    EXPECT_EQ(toasts->successes, (QStringList{"Profile updated successfully", "Profile saved successfully"}));
}

// Text typed in the editor's text mode that does not decode: it never enables Save, and a press
// (Save enabled by an earlier edit of the name) stores nothing, says nothing and leaves the page
// open with the editor marking the text, which is still there.
TEST_F(ProfileDetailsPageTest, ConfigurationTextThatDoesNotDecodeIsNeverSaved) {
    const QString id = addLocal();
    const QByteArray before = profileFile(id);
    open(id);
    auto* editor = page->jsonEditor();
    ASSERT_NE(editor, nullptr);
    auto* save = find<QPushButton>("save");
    editor->setMode(json_editor::JsonEditor::Mode::text);
    editor->textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textEdit(), QStringLiteral(" broken"));
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return editor->invalidText(); }));
    test::drainEvents();
    EXPECT_FALSE(save->isEnabled());

    QTest::keyClicks(find<QLineEdit>("field"), QStringLiteral(" renamed"));
    ASSERT_TRUE(test::waitUntil([&] { return save->isEnabled(); }));
    QTest::keyClicks(editor->textEdit(), QStringLiteral(" more"));
    save->click();
    test::drainEvents();
    EXPECT_TRUE(editor->invalidText());
    EXPECT_TRUE(editor->textEdit()->toPlainText().endsWith(QStringLiteral(" broken more")));
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(toasts->successes.isEmpty());
    EXPECT_EQ(profileFile(id), before);
}

}  // namespace
}  // namespace zarvo
