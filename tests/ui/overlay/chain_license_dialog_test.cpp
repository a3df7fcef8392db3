/*
 * Drives the two licence dialogs through the dialog service and checks their answers, their
 * rendered links and their keyboard use. A test opens a dialog with start, fetches it with top,
 * acts on it, and then lets settle wait for the result. Link styles are read out of the rendered
 * HTML, and opened pages are seen through the launches recorded in overlay.uris, so both stand in
 * for what a user would see.
 */
#include "support/dialog_fixture.h"
#include "ui/overlay/chain_license_dialog.h"

#include <QLabel>
#include <QPushButton>

using namespace zarvo;
using namespace zarvo::ui;
using zarvo::test::DialogFixture;

namespace {

// The style of the link `key` in the rendered sentence.
QString linkStyle(ChainLicenseDialog* dialog, const QString& key) {
    const QString html = dialog->description()->text();
    const int at = html.indexOf("href=\"" + key + "\"");
    // An unknown key gives an empty style.
    if (at < 0) return {};
    // The search starts at the href, so the style must follow it within the tag. The 7 skips the
    // characters of style=" itself: a match at 40 makes the value start at 47 and run up to the
    // next quote.
    const int from = html.indexOf("style=\"", at) + 7;
    return html.mid(from, html.indexOf('"', from) - from);
}

}  // namespace

class ChainLicenseDialogTest : public DialogFixture {
protected:
    // Sends press and release to the same widget, then handles the pending events, since links
    // react to the release.
    void keyUpOn(QWidget* w, Qt::Key key) {
        QTest::keyPress(w, key);
        QTest::keyRelease(w, key);
        test::drainEvents();
    }
    bool launched(const QString& key) {
        // Waits, because the page may be opened after the key event returns. An earlier launch of
        // the same page also satisfies this, so the tests compare the number of launches as well.
        const QUrl page = ChainLicenseDialog::linkAddress(key);
        return test::waitUntil([&] { return overlay.uris->launched.contains(page); });
    }
};

TEST_F(ChainLicenseDialogTest, AgreeIsTrueAndDeclineOrDismissIsFalse) {
    struct Case {
        const char* name;
        bool warp;
        QString action;  // a button, or "escape"
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{"warp agree", true, "Agree", true},
                                           {"warp decline", true, "Decline", false},
                                           {"psiphon agree", false, "Agree", true},
                                           {"psiphon dismissed", false, "escape", false}}) {
        // The dialog is open from here on and out is filled only once it closes.
        auto out = start(c.warp ? dialogs.showWarpLicense() : dialogs.showPsiphonLicense());
        auto* dialog = top<ChainLicenseDialog>();
        // Fatal, as the following lines use the dialog.
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(dialog->titleLabel()->text(),
                  c.warp ? QString("Cloudflare WARP consent") : QString("Psiphon License Agreement"));
        const QList<QPushButton*> buttons = dialog->buttons();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), "Decline");
        EXPECT_EQ(buttons[1]->text(), "Agree");
        if (c.action == "escape")
            QTest::keyClick(layer(), Qt::Key_Escape);
        else
            (c.action == "Agree" ? buttons[1] : buttons[0])->click();
        // The answer arrives after the click or key has been handled, so it is read only once the
        // task has finished.
        ASSERT_TRUE(settle(out)) << c.name;
        EXPECT_EQ(out->value, c.expected) << c.name;
    }
}

TEST_F(ChainLicenseDialogTest, SentenceCarriesTheServiceLinksAndStyles) {
    auto warp = start(dialogs.showWarpLicense());
    auto* w = top<ChainLicenseDialog>();
    ASSERT_TRUE(w);
    // One paragraph in the page's direction, whatever script the sentence opens with.
    EXPECT_TRUE(w->description()->text().startsWith("<p dir=\"ltr\">Cloudflare WARP is a free WireGuard VPN provider."));
    EXPECT_TRUE(w->description()->text().contains(">Terms of service</a> and <a"));
    const QString warpStyle = linkStyle(w, "warp-terms-of-service");
    EXPECT_TRUE(warpStyle.contains("text-decoration:none")) << "WARP links carry the colour only";
    EXPECT_FALSE(warpStyle.contains("font-weight"));
    // Closes the first dialog before the second opens, so that top finds the right one.
    layer()->dismissTop();
    ASSERT_TRUE(settle(warp));

    auto psiphon = start(dialogs.showPsiphonLicense());
    auto* p = top<ChainLicenseDialog>();
    ASSERT_TRUE(p);
    // The keys come from the dialog's own list, so a link added to the Psiphon text is checked for
    // bold and underline too.
    for (const QString& key : ChainLicenseDialog::linkKeys(ChainLicenseDialog::Service::psiphon)) {
        const QString style = linkStyle(p, key);
        EXPECT_TRUE(style.contains("font-weight:700") && style.contains("text-decoration:underline")) << style.toStdString();
    }
    EXPECT_TRUE(p->description()->text().contains(">Privacy Policy</a>. Please read them carefully"));
    layer()->dismissTop();
    ASSERT_TRUE(settle(psiphon));
}

TEST_F(ChainLicenseDialogTest, InARightToLeftPageTheSentenceRunsRightToLeft) {
    // A sentence that opens with "Cloudflare WARP" still reads from the right in Arabic or Persian.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto warp = start(dialogs.showWarpLicense());
    auto* w = top<ChainLicenseDialog>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->description()->text().startsWith("<p dir=\"rtl\">"));
    layer()->dismissTop();
    // The direction belongs to the whole application, so it is put back for the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ChainLicenseDialogTest, TabOnlyMovesTheFocusAndEnterOrSpaceReleasedOpensTheLink) {
    auto out = start(dialogs.showWarpLicense());
    auto* dialog = top<ChainLicenseDialog>();
    ASSERT_TRUE(dialog);
    const QString terms = "warp-terms-of-service";
    const QString privacy = "warp-privacy-policy";
    // The unfocused style serves as the reference: a link equal to it is not highlighted, whatever
    // the actual colour is.
    const QString blue = linkStyle(dialog, terms);
    EXPECT_FALSE(dialog->isFocused(terms) || dialog->isFocused(privacy)) << "no link has the focus at first";
    EXPECT_EQ(linkStyle(dialog, privacy), blue);

    dialog->focusStop(terms)->setFocus(Qt::TabFocusReason);
    test::drainEvents();
    EXPECT_TRUE(dialog->isFocused(terms));
    EXPECT_NE(linkStyle(dialog, terms), blue) << "the focused link changes colour";
    EXPECT_EQ(linkStyle(dialog, privacy), blue);

    // Tab moves on to the privacy stop, and its release there opens nothing.
    QTest::keyPress(dialog->focusStop(terms), Qt::Key_Tab);
    // The press has already moved the focus, so the release goes to the newly focused widget, as
    // it would from a real keyboard. This is the case where a link reacting to any release would
    // open by mistake.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    test::drainEvents();
    EXPECT_TRUE(dialog->focusStop(privacy)->hasFocus());
    EXPECT_FALSE(dialog->isFocused(terms));
    EXPECT_TRUE(dialog->isFocused(privacy));
    EXPECT_EQ(linkStyle(dialog, terms), blue);
    // Gives a delayed launch the chance to happen before its absence is checked.
    test::drainEvents();
    EXPECT_TRUE(overlay.uris->launched.isEmpty()) << "tab never opens a page";

    keyUpOn(dialog->focusStop(privacy), Qt::Key_Space);
    EXPECT_TRUE(launched(privacy));
    keyUpOn(dialog->focusStop(terms), Qt::Key_Return);
    EXPECT_TRUE(launched(terms));
    // Exactly one launch for each of the two keys.
    EXPECT_EQ(overlay.uris->launched.size(), 2);
    // A press alone opens nothing; the dialog stays.
    QTest::keyPress(dialog->focusStop(terms), Qt::Key_Enter);
    test::drainEvents();
    EXPECT_EQ(overlay.uris->launched.size(), 2);
    EXPECT_EQ(layer()->top(), dialog);
    // The task is still waiting for an answer, which the dismissal below supplies.
    EXPECT_FALSE(out->done);
    layer()->dismissTop();
    ASSERT_TRUE(settle(out));
}
