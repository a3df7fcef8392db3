// The JSON editor's text mode, search and copy.

#include "features/profile/widget/json_editor/json_editor.h"
#include "features/profile/model/json_text_form.h"

#include "support/test_env.h"
#include "ui/theme/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zarvo::json_editor {
namespace {

// Compares the text form character by character, since its layout differs from the JSON library's
// own. Nesting indents by two spaces, a scalar follows its key after one space, but a list follows
// after three, and an empty list still takes two lines. The layout is only white space, so the
// text must decode back to an equal document. The fixture further down uses this form through the
// editor: typed text is decoded after the delay and search walks the tree's rows.
TEST(JsonTextForm, WritesTheDocumentLineByLine) {
    const Json document = Json::parse(R"({"outbounds": [{"type": "vless", "tag": "a"}], "endpoints": []})");
    const QString expected = QStringLiteral(
        "{\n"
        "  \"outbounds\":   [\n"
        "    {\n"
        "      \"type\": \"vless\",\n"
        "      \"tag\": \"a\"\n"
        "    }\n"
        "  ],\n"
        "  \"endpoints\":   [\n"
        "  ]\n"
        "}");
    EXPECT_EQ(textForm(document), expected);
    // Scalars in lists, escapes, whole reals and the other scalars; the text decodes back.
    const Json mixed = Json::parse(R"({"a": ["q\"uote", "back\\slash", 1, 2.0, true, null], "b": {"c": "line\nfeed"}})");
    const QString text = textForm(mixed);
    EXPECT_TRUE(text.contains(QStringLiteral("    \"q\\\"uote\",\n")));
    // A whole real keeps its ".0"; written as 2 it would decode as an integer.
    EXPECT_TRUE(text.contains(QStringLiteral("    2.0,\n")));
    EXPECT_EQ(Json::parse(text.toStdString()), mixed);
}

// Drives an editor over a document in which "tag" occurs as a key, inside a value and,
// capitalised, deep inside a nested object, which the search test counts.
class JsonTextModeTest : public ::testing::Test {
protected:
    JsonTextModeTest()
        : editor(QStringLiteral(R"({"outbounds": [{"type": "vless", "tag": "tag-a", "tls": {"server_name": "x"}},)"
                                R"( {"type": "trojan", "tag": "b", "transport": {"type": "ws", "headers": {"Tag": "1"}}}],)"
                                R"("endpoints": [] })"),
                 [this](const Json& value) { reports.push_back(value); }) {
        // The low height leaves the tree less room than its opened rows need, so bringing a match
        // into view really scrolls.
        editor.resize(800, 150);
    }
    // Switched off once for the suite, so that positions are final as soon as they are read.
    static void SetUpTestSuite() { ui::Animations::setEnabled(false); }
    // Replaces the whole text and then flushes instead of waiting, so decoding and reporting are
    // over when this returns. The timer is checked first, because the flush would hide a change
    // that had scheduled nothing.
    void type(const QString& text) {
        editor.textEdit()->setPlainText(text);  // a keystroke's change
        EXPECT_TRUE(editor.changeTimer()->isActive());
        EXPECT_EQ(editor.changeTimer()->interval(), 500);
        editor.flushPendingChange();  // the 500 ms have passed
    }
    // The keys from the root row down to the current match, including "config".
    QStringList resultPath() { return editor.model()->keyPath(editor.currentResult()); }

    std::vector<Json> reports;
    JsonEditor editor;
};

TEST_F(JsonTextModeTest, TextThatDoesNotDecodeTurnsTheBorderRedAndReportsNothing) {
    editor.setMode(JsonEditor::Mode::text);
    const QString good = editor.textEdit()->toPlainText();
    EXPECT_FALSE(editor.changeTimer()->isActive());  // switching reports nothing
    QString broken = good;
    broken.chop(1);  // the closing brace
    type(broken);
    EXPECT_TRUE(editor.invalidText());
    // The dynamic property mirrors invalidText() and gives a style sheet something to select the
    // red border by.
    EXPECT_EQ(editor.property("invalid").toBool(), true);
    EXPECT_TRUE(reports.empty());
    // Copy while the text is broken: the last good document, indented by one space.
    editor.copyData();
    const QString copied = QGuiApplication::clipboard()->text();
    // The document stays at its last decoded state while the text is broken, and copying reads the
    // document, not the text field.
    EXPECT_EQ(Json::parse(copied.toStdString()), editor.document());
    EXPECT_TRUE(copied.startsWith(QStringLiteral("{\n \"outbounds\": [\n  {\n")));
    // Format brings back the last good text; the border stays red until the next decoding.
    editor.format();
    EXPECT_EQ(editor.textEdit()->toPlainText(), good);
    EXPECT_TRUE(editor.invalidText());
    QString edited = good;
    edited.replace(QStringLiteral("tag-a"), QStringLiteral("tag-z"));
    type(edited);
    EXPECT_FALSE(editor.invalidText());
    // One report in total: neither the broken text nor Format added any.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front()["outbounds"][0]["tag"], "tag-z");
    // Back in the tree the decoded document shows.
    editor.setMode(JsonEditor::Mode::tree);
    EXPECT_EQ(editor.model()->valueAt(editor.model()->indexAt({"config", "outbounds", "0", "tag"})), "tag-z");
    // Returning to the tree shows what was already reported, so it must not count as another
    // change.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(JsonTextModeTest, SearchCountsMatchesAndWrapsAroundExpandingTheirRows) {
    editor.show();
    editor.onSearch(QStringLiteral("TAG"));
    EXPECT_TRUE(editor.searchTimer()->isActive());
    EXPECT_EQ(editor.searchTimer()->interval(), 500);
    // Runs the search directly instead of waiting out the 500 ms that typing starts.
    editor.runSearch();
    // Keys "tag" (twice), the value "tag-a", and the header key "Tag" in any case.
    ASSERT_EQ(editor.resultCount(), 3);
    EXPECT_EQ(editor.findChild<QLabel*>(QStringLiteral("resultCount"))->text(), QStringLiteral("3 results"));
    // The first match becomes current without any step, and its parents are opened so that it can
    // be seen.
    EXPECT_EQ(resultPath(), (QStringList{"config", "outbounds", "0", "tag"}));
    EXPECT_TRUE(editor.tree()->isExpanded(editor.model()->indexAt({"config", "outbounds", "0"}, 0)));
    EXPECT_TRUE(editor.model()->indexAt({"config", "outbounds", "0", "tag"}).data(JsonTreeModel::HighlightRole).toBool());
    editor.onSearchAction(JsonEditor::SearchAction::next);
    EXPECT_EQ(resultPath(), (QStringList{"config", "outbounds", "1", "tag"}));
    // The match stands two rows below the top edge.
    EXPECT_EQ(editor.tree()->visualRect(editor.currentResult()).top(), 60);
    editor.onSearchAction(JsonEditor::SearchAction::next);
    EXPECT_EQ(resultPath(), (QStringList{"config", "outbounds", "1", "transport", "headers", "Tag"}));
    EXPECT_TRUE(editor.tree()->isExpanded(editor.model()->indexAt({"config", "outbounds", "1", "transport", "headers"}, 0)));
    editor.onSearchAction(JsonEditor::SearchAction::next);
    // From the last match, index 2, next wraps to 0, and prev from 0 goes back to 2.
    EXPECT_EQ(editor.resultIndex(), 0);
    editor.onSearchAction(JsonEditor::SearchAction::prev);
    EXPECT_EQ(editor.resultIndex(), 2);

    // Kept to show that a search without matches leaves the view where it was.
    const int scrolled = editor.tree()->verticalScrollBar()->value();
    editor.onSearch(QStringLiteral("nothing-like-it"));
    editor.runSearch();
    EXPECT_EQ(editor.resultCount(), 0);
    EXPECT_EQ(editor.findChild<QLabel*>(QStringLiteral("resultCount"))->text(), QStringLiteral("0 results"));
    editor.onSearchAction(JsonEditor::SearchAction::next);
    // With no match there is no current index at all, so stepping has nothing to move to and must
    // not fail.
    EXPECT_FALSE(editor.resultIndex().has_value());
    EXPECT_EQ(editor.tree()->verticalScrollBar()->value(), scrolled);
    editor.onSearch(QString());
    editor.runSearch();
    // An empty search has no count, which is different from the count 0 of a search that found
    // nothing.
    EXPECT_FALSE(editor.resultCount().has_value());
}

}  // namespace
}  // namespace zarvo::json_editor
