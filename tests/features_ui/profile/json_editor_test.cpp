// The JSON tree editor: its model over the document, the edits of keys and values, the options
// menu, the templates and snippets, and the delayed change report.

#include "features/profile/widget/json_editor/json_editor.h"
#include "features/profile/model/json_editor_tables.h"
#include "features/profile/widget/json_editor/json_value_delegate.h"

#include "support/test_env.h"
#include "ui/theme/color_scheme.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace zarvo::json_editor {
namespace {

// The shared document for the tests below, which address its entries by position and key, so a
// change here moves many expectations. Its unevenness is deliberate input: entry 0 has a tag, a
// port stored as the string "443" and a nested object, entry 1 has no tag, and "endpoints" is an
// empty list. An edit goes through the model, which starts the change timer; the timer, a flush or
// the editor's destruction then hands the document to the callback given at construction.
const char* const kTwoOutbounds = R"({"outbounds": [
  {"type": "vless", "tag": "proxy-a", "server": "a.example.net", "server_port": "443", "flow": "", "tls": {"enabled": true}},
  {"type": "trojan", "server": "b.example.net", "password": "x"}],"endpoints":[] })";

class JsonEditorTest : public ::testing::Test {
protected:
    // The callback writes into this fixture, so a test reads what the editor delivered from
    // reports, in order of arrival.
    JsonEditorTest() : editor(QString::fromUtf8(kTwoOutbounds), [this](const Json& value) { reports.push_back(value); }) {
        editor.resize(900, 600);
    }
    JsonTreeModel& model() { return *editor.model(); }
    // Paths are written without the root row, whose label "config" is put in front here. List
    // positions are given as text, so {"outbounds", "0"} looks up config, outbounds, 0. The column
    // matters: setData on the key column renames, on the value column it stores a value.
    QModelIndex at(QStringList path, int column = JsonTreeModel::keyColumn) {
        path.prepend(QStringLiteral("config"));
        return model().indexAt(path, column);
    }
    // The text the value column displays, which may be a summary or empty; value() below reads the
    // JSON itself.
    QString shown(const QStringList& path) { return at(path, JsonTreeModel::valueColumn).data().toString(); }
    Json value(const QStringList& path) { return model().valueAt(at(path)); }

    // Declared before the editor so that it is destroyed after it: a report still pending when the
    // editor goes is delivered into this vector, which must still exist then.
    std::vector<Json> reports;
    JsonEditor editor;
};

// Covers the state right after construction: which rows start open, and what a closed row says
// about its content.
TEST_F(JsonEditorTest, OpensWithTheListsExpandedAndTheOutboundsSummarised) {
    EXPECT_TRUE(editor.tree()->isExpanded(model().rootIndex(0)));
    EXPECT_TRUE(editor.tree()->isExpanded(at({"outbounds"}, 0)));
    EXPECT_TRUE(editor.tree()->isExpanded(at({"endpoints"}, 0)));
    EXPECT_FALSE(editor.tree()->isExpanded(at({"outbounds", "0"}, 0)));
    // The summary is built from two members of the object: type "vless" and tag "proxy-a" give
    // {vless [proxy-a]}.
    EXPECT_EQ(shown({"outbounds", "0"}), QStringLiteral("{vless [proxy-a]}"));
    // Without a tag: the first 20 characters of the object's plain text form.
    EXPECT_EQ(shown({"outbounds", "1"}), QStringLiteral("{trojan [{type: trojan, serve...]}"));
    // A list is summarised by its length, even while it is expanded, unlike an object; an empty
    // list reads [0].
    EXPECT_EQ(shown({"outbounds"}), QStringLiteral("[2]"));
    EXPECT_EQ(shown({"endpoints"}), QStringLiteral("[0]"));
    // An expanded object shows no summary; its index label cannot be edited.
    editor.tree()->expand(at({"outbounds", "0"}, 0));
    EXPECT_EQ(shown({"outbounds", "0"}), QString());
    // The label "0" is a position in the list and not a stored key, so there is nothing to rename,
    // while "server" below is a real member name.
    EXPECT_FALSE(model().flags(at({"outbounds", "0"})) & Qt::ItemIsEditable);
    EXPECT_TRUE(model().flags(at({"outbounds", "0", "server"})) & Qt::ItemIsEditable);
    // Expanding rows is a change of view, not of the document, so it must not produce a report.
    EXPECT_TRUE(reports.empty());
}

// Text that reads as a finite number is stored as a number, and other text as a string with the
// outer spaces removed. "0x10" becomes 16, while "12ab" stays text because the number does not
// reach its end. "NaN", "Infinity" and "1e999", which overflows a double, stay strings, since JSON
// has no form for a number that is not finite.
TEST_F(JsonEditorTest, TypedValuesAreStoredAsTheNumbersTheyReadAs) {
    const struct {
        const char* typed;
        Json stored;
    } cases[] = {
        {"8080", Json(8080)},       {"  abc  ", Json("abc")},  {"0x10", Json(16)},         {"NaN", Json("NaN")},
        {"Infinity", Json("Infinity")}, {"1e999", Json("1e999")}, {"-2.5e2", Json(-250.0)}, {"1.0", Json(1.0)},
        {"12ab", Json("12ab")},
    };
    // One index serves the whole loop, so storing a value must leave the index of its row valid
    // even when the value changes its type.
    const QModelIndex field = at({"outbounds", "0", "server_port"}, JsonTreeModel::valueColumn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(model().setData(field, QString::fromUtf8(c.typed)));
        EXPECT_EQ(value({"outbounds", "0", "server_port"}), c.stored);
        // Equality alone would let a wrong type through, because the JSON library compares numbers
        // by value: 1 equals 1.0. The type check keeps "1.0" a real and "8080" an integer.
        EXPECT_EQ(value({"outbounds", "0", "server_port"}).type(), c.stored.type());
    }
    // The whole document still encodes as JSON.
    EXPECT_FALSE(model().document().dump().empty());
}

// The stored port is the string "443". Opening the field and leaving it untouched commits its
// text, which goes through the same reading as typed text and comes out as the number 443, so the
// change of type is the proof that the commit happened.
TEST_F(JsonEditorTest, AFieldCommitsWhenItLosesTheFocusEvenWithoutTyping) {
    editor.show();
    // Focus changes need a window that is really on screen; without this wait the field might not
    // receive the focus it is meant to lose.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The port row lies inside a collapsed object, so its parent is opened before the view is
    // asked to edit it.
    editor.tree()->expand(at({"outbounds", "0"}, 0));
    const QModelIndex port = at({"outbounds", "0", "server_port"}, JsonTreeModel::valueColumn);
    editor.tree()->edit(port);
    // The field is created by the delegate when editing starts, so it is fetched from there, and
    // the cast also confirms that a port is edited in a plain line field.
    auto* field = qobject_cast<QLineEdit*>(editor.delegate()->openEditor());
    ASSERT_NE(field, nullptr);
    field->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("443"));
    editor.tree()->setFocus();  // clicking elsewhere
    QApplication::processEvents();
    EXPECT_EQ(value({"outbounds", "0", "server_port"}), Json(443));
    // The commit has only scheduled the report; it is delivered once the 500 ms run out.
    EXPECT_TRUE(editor.changeTimer()->isActive());
    EXPECT_EQ(editor.changeTimer()->interval(), 500);
}

// A rename takes the entry out and appends it under the new key, so the order of the members
// changes. A rename onto a key that another entry holds returns false and leaves the object as it
// was.
TEST_F(JsonEditorTest, RenamingMovesTheEntryToTheEndAndNeverOverwritesAnother) {
    const QModelIndex server = at({"outbounds", "0", "server"});
    // A name made of digits stays a key; it is not taken for a number or a list position.
    ASSERT_TRUE(model().setData(server, QStringLiteral("12")));
    Json outbound = value({"outbounds", "0"});
    EXPECT_EQ(outbound.items().begin().key(), "type");
    // Members keep their insertion order, so the last one is the renamed entry, although "server"
    // stood third before.
    EXPECT_EQ((--outbound.end()).key(), "12");
    EXPECT_EQ(outbound["12"], "a.example.net");
    // Onto an existing key: refused, the field shows the old name, both entries stay.
    const QModelIndex renamed = at({"outbounds", "0", "12"});
    // The index was looked up again after the first rename, because that moved the row to the end.
    EXPECT_FALSE(model().setData(renamed, QStringLiteral("tag")));
    EXPECT_EQ(renamed.data().toString(), QStringLiteral("12"));
    EXPECT_EQ(value({"outbounds", "0", "tag"}), "proxy-a");
    EXPECT_EQ(value({"outbounds", "0"}).size(), outbound.size());
}

// The menu depends on the kind of node and its path alone, so no editor is needed. Paths leave out
// list positions: "config.outbounds" with kind array is the list itself, and with kind object it
// is one entry of that list.
TEST(JsonEditorMenu, OffersWhatEachKindOfNodeTakes) {
    // Flattens a menu into strings for comparison: a divider becomes "-", a heading gets a leading
    // "#", and other entries give their label.
    auto labels = [](NodeKind kind, const char* path) {
        QStringList out;
        for (const MenuEntry& e : optionsMenu(kind, QString::fromLatin1(path)))
            out << (e.type == MenuEntry::Type::divider ? QStringLiteral("-")
                    : e.type == MenuEntry::Type::heading ? QLatin1Char('#') + e.label
                                                         : e.label);
        return out;
    };
    const QStringList kinds{"String", "Number", "Boolean", "object", "List"};
    // The root offers nothing but a divider, so it cannot be deleted.
    EXPECT_EQ(labels(NodeKind::object, "config"), QStringList{"-"});
    EXPECT_EQ(labels(NodeKind::scalar, "config.outbounds.tag"), (QStringList{"-", "Delete"}));
    // The two top lists take whole templates instead of bare value kinds and have no Delete.
    EXPECT_EQ(labels(NodeKind::array, "config.outbounds"), (QStringList{"#Append"} + templateNames() + QStringList{"-", "-"}));
    EXPECT_EQ(labels(NodeKind::array, "config.endpoints"), labels(NodeKind::array, "config.outbounds"));
    EXPECT_EQ(templateNames().size(), 16);
    EXPECT_EQ(labels(NodeKind::object, "config.outbounds"),
              (QStringList{"#Insert", "-", "-", "multiplex", "reality", "tls", "websocket", "grpc", "quic", "http",
                           "httpupgrade", "xhttp", "-"} + kinds + QStringList{"-", "Delete"}));
    EXPECT_EQ(labels(NodeKind::object, "config.outbounds.tls"),
              (QStringList{"#Insert", "-", "fragment", "utls", "-", "-"} + kinds + QStringList{"-", "Delete"}));
    // A list elsewhere takes the plain kinds, and unlike the top lists it can be deleted.
    EXPECT_EQ(labels(NodeKind::array, "config.outbounds.tls.alpn"), (QStringList{"#Append"} + kinds + QStringList{"-", "Delete"}));
    // The snippet item carries its group.
    const auto menu = optionsMenu(NodeKind::object, QStringLiteral("config.outbounds"));
    // The choice joins the path of the group and the snippet's name with three underscores;
    // choose() is given this same string in the next test.
    EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.choice == u"config.outbounds___tls"; }));
}

// Both additions come from one template, so editing one of them must change neither the other nor
// the template that later additions start from.
TEST_F(JsonEditorTest, TemplatesAndSnippetsAreCopies) {
    const QModelIndex outbounds = at({"outbounds"}, 0);
    // Choosing a template on a list appends to it: the two existing entries are 0 and 1, so these
    // become 2 and 3.
    editor.choose(outbounds, QStringLiteral("vless"));
    editor.choose(outbounds, QStringLiteral("vless"));
    const Json added = value({"outbounds", "2"});
    QStringList keys;
    for (const auto& [k, v] : added.items()) keys << QString::fromStdString(k);
    // The order is compared as well, since the template's order of members is what the tree shows.
    EXPECT_EQ(keys, (QStringList{"type", "tag", "server", "server_port", "uuid", "flow", "packet_encoding"}));
    EXPECT_EQ(value({"outbounds", "3"}), added);
    ASSERT_TRUE(model().setData(at({"outbounds", "2", "tag"}, JsonTreeModel::valueColumn), QStringLiteral("mine")));
    EXPECT_EQ(value({"outbounds", "3", "tag"}), "vless-out");
    EXPECT_EQ((*templateNamed(QStringLiteral("vless")))["tag"], "vless-out");
    // The "tls" snippet replaces the whole "tls" object, in its place.
    editor.choose(at({"outbounds", "0"}, 0), QStringLiteral("config.outbounds___tls"));
    // A snippet is an object wrapped around its key, so its content is read with ["tls"] before it
    // is compared with the member.
    EXPECT_EQ(value({"outbounds", "0", "tls"}), (*snippet(QStringLiteral("config.outbounds"), QStringLiteral("tls")))["tls"]);
    Json outbound = value({"outbounds", "0"});
    EXPECT_EQ((--outbound.end()).key(), "tls");
    // The flow field is a drop-down; the type of an outbound offers no group types.
    const QStringList types = at({"outbounds", "0", "type"}, JsonTreeModel::valueColumn).data(JsonTreeModel::ChoicesRole).toStringList();
    // A group type such as "selector" must be missing from the choices of an entry in "outbounds".
    EXPECT_FALSE(types.contains(QStringLiteral("selector")));
    EXPECT_TRUE(at({"outbounds", "0", "flow"}, JsonTreeModel::valueColumn).data(JsonTreeModel::ChoicesRole).isValid());
    // An invalid variant, not an empty list, is how the model says that a value has no fixed
    // choices.
    EXPECT_FALSE(at({"outbounds", "0", "server"}, JsonTreeModel::valueColumn).data(JsonTreeModel::ChoicesRole).isValid());
}

// Follows a new entry from its provisional key to its final one, then checks deletion from an
// object and from a list.
TEST_F(JsonEditorTest, NewEntriesNeverReplaceOneAnotherAndDeleteRemoves) {
    const QModelIndex outbound = at({"outbounds", "1"}, 0);
    editor.choose(outbound, QStringLiteral("map"));
    // Giving an entry the name it already has is accepted; only a key held by another entry is
    // refused.
    ASSERT_TRUE(model().setData(at({"outbounds", "1", "new_key_added"}, JsonTreeModel::keyColumn), QStringLiteral("new_key_added")));
    // "new_key_added" is taken by now, so the next entry gets the suffix _2.
    editor.choose(outbound, QStringLiteral("string"));
    EXPECT_EQ(value({"outbounds", "1", "new_key_added"}), Json::object());
    EXPECT_EQ(value({"outbounds", "1", "new_key_added_2"}), Json(""));
    // A fresh key opens empty for typing; leaving it empty stores the entry under the empty key.
    EXPECT_EQ(at({"outbounds", "1", "new_key_added_2"}).data(Qt::EditRole).toString(), QString());
    ASSERT_TRUE(model().setData(at({"outbounds", "1", "new_key_added_2"}), QString()));
    EXPECT_TRUE(value({"outbounds", "1"}).contains(""));
    editor.choose(at({"outbounds", "1", "password"}), QStringLiteral("delete"));
    EXPECT_FALSE(value({"outbounds", "1"}).contains("password"));
    editor.choose(at({"outbounds", "0"}), QStringLiteral("delete"));
    EXPECT_EQ(shown({"outbounds"}), QStringLiteral("[1]"));
    // Positions close up after a deletion: the entry that was 1 now carries the label 0.
    EXPECT_EQ(at({"outbounds", "0"}).data().toString(), QStringLiteral("0"));
}

TEST_F(JsonEditorTest, CollapseAllLeavesTheRootRowAndExpandAllOpensEverything) {
    editor.collapseAll();
    EXPECT_FALSE(editor.tree()->isExpanded(model().rootIndex(0)));
    // No visible row follows the root, so it is the single row left on screen.
    EXPECT_EQ(editor.tree()->indexBelow(model().rootIndex(0)), QModelIndex());
    editor.expandAll();
    EXPECT_TRUE(editor.tree()->isExpanded(at({"outbounds", "0", "tls"}, 0)));
    EXPECT_EQ(shown({"outbounds", "0"}), QString());
}

// Both edits fall within one 500 ms delay and share a single report, which carries the document as
// it stands after the second.
TEST_F(JsonEditorTest, EditsAreReportedOnceAfterTheDelayOrAtOnceWhenFlushed) {
    model().setData(at({"outbounds", "0", "server"}, JsonTreeModel::valueColumn), QStringLiteral("x.example.net"));
    model().setData(at({"outbounds", "0", "server_port"}, JsonTreeModel::valueColumn), QStringLiteral("8443"));
    EXPECT_TRUE(reports.empty());
    // The limit of two seconds leaves ample room beyond the delay of 500 ms.
    ASSERT_TRUE(test::waitUntil([&] { return !reports.empty(); }, std::chrono::seconds(2)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front()["outbounds"][0]["server_port"], 8443);
    // Save right after an edit: the pending report is delivered at once.
    model().setData(at({"outbounds", "0", "server"}, JsonTreeModel::valueColumn), QStringLiteral("y.example.net"));
    editor.flushPendingChange();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back()["outbounds"][0]["server"], "y.example.net");
    // Flushing also stops the timer, so the same edit is not reported a second time when the delay
    // would have ended.
    EXPECT_FALSE(editor.changeTimer()->isActive());
}

// fromText builds the model without an editor and returns null when it refuses the text, so
// callers have to check the result.
TEST(JsonTreeModelText, DecodesTheTextStraightIntoRowsInItsOrder) {
    const auto model = JsonTreeModel::fromText(QString::fromUtf8(kTwoOutbounds));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->document(), Json::parse(kTwoOutbounds));
    // The written text is compared too, because equality takes 1 and 1.0 for the same value while
    // their text differs.
    EXPECT_EQ(model->document().dump(), Json::parse(kTwoOutbounds).dump());
    // The root may be a list as well as an object.
    const auto scalar = JsonTreeModel::fromText(QStringLiteral("[1, \"a\", null, 2.5, false]"));
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->document(), Json::parse(R"([1, "a", null, 2.5, false])"));
    EXPECT_EQ(JsonTreeModel::fromText(QStringLiteral("{\"a\": ")), nullptr);
    // These 200 nested lists are well-formed JSON, yet they are refused: the depth of nesting is
    // limited.
    EXPECT_EQ(JsonTreeModel::fromText(QString(200, u'[') + QString(200, u']')), nullptr);
}

TEST(JsonEditorLifetime, APendingReportIsDeliveredWhenTheEditorGoes) {
    std::vector<Json> reports;
    {
        // The inner block ends the editor's life while reports lives on. No events run in between,
        // so the timer cannot fire and the report can come only from the destruction.
        JsonEditor editor(QString::fromUtf8(kTwoOutbounds), [&](const Json& value) { reports.push_back(value); });
        const QModelIndex tag = editor.model()->indexAt({"config", "outbounds", "0", "tag"}, JsonTreeModel::valueColumn);
        editor.model()->setData(tag, QStringLiteral("last"));
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front()["outbounds"][0]["tag"], "last");
}

// The mode drop-down keeps the header's face while its menu is open (the native face drew it black),
// in both schemes.
TEST_F(JsonEditorTest, TheModeButtonKeepsTheHeadersFaceWhileItsMenuIsOpen) {
    auto* header = editor.findChild<QWidget*>(QStringLiteral("jsonEditorHeader"));
    auto* mode = editor.findChild<QToolButton*>(QStringLiteral("editorMode"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(mode, nullptr);
    editor.show();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The style is applied anew for each scheme, and the events are drained so that sizes and
        // colours have settled before any point is measured.
        editor.setStyleSheet(ui::styleSheet(ui::ColorScheme::fromSeed(QColor(0x29, 0x3C, 0xA0), dark), QString()));
        test::drainEvents();
        // A point of the button's own face, beside its content, and one of the bare header.
        const QPoint face = mode->mapTo(&editor, QPoint(3, mode->height() / 2));
        const QPoint bare = header->mapTo(&editor, QPoint(1, 1));
        QImage open;
        // Set up before the click, because a tool button's menu runs its own event loop and the
        // click does not return until the menu closes. The timer fires inside that loop, takes the
        // picture while the menu is open, then closes it.
        QTimer::singleShot(200, mode, [&] {
            open = editor.grab().toImage();
            mode->menu()->close();
        });
        QTest::mouseClick(mode, Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !open.isNull(); }));
        const QColor headerColour = open.pixelColor(bare);
        const QColor faceColour = open.pixelColor(face);
        // Lightness runs from 0 to 1, so a black face (0) on a header of 0.9 would differ by 0.9
        // and fail, while a slight pressed shade passes.
        EXPECT_LT(std::abs(faceColour.lightnessF() - headerColour.lightnessF()), 0.2)
            << "face " << faceColour.name().toStdString() << " on a header of " << headerColour.name().toStdString();
    }
}

}  // namespace
}  // namespace zarvo::json_editor
