// The simple dialogs: what they show, and what their controls do besides closing.

#include "support/log_capture.h"
#include "support/overlay_kit.h"
#include "ui/overlay/dialog_notifier.h"
#include "ui/overlay/confirmation_dialog.h"
#include "ui/overlay/custom_alert_dialog.h"
#include "ui/overlay/experimental_feature_notice_dialog.h"
#include "ui/overlay/free_profile_consent_dialog.h"
#include "ui/overlay/no_active_profile_dialog.h"
#include "ui/overlay/qr_code_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

// Each test starts a dialog through the notifier, reaches its widget on the overlay layer, acts on
// it and then waits for the outcome. The object returned by at.run() holds done and, for dialogs
// with an answer, value.
class SimpleDialogsTest : public ::testing::Test {
protected:
    // Null when the top panel is of another type, so the tests assert on the result before using
    // it.
    template <class T>
    T* top() {
        return qobject_cast<T*>(at.layer->top());
    }

    // Declared before the notifier, which is built on this window's container and is therefore
    // destroyed first.
    test::OverlayWindow at;
    DialogNotifier dialogs{*at.container};
};

TEST_F(SimpleDialogsTest, TheAlertFromAnErrorIsTitledByItsTypeOnlyWhenItHasAMessage) {
    auto withMessage = at.run(dialogs.showCustomAlertFromErr(ErrorPair{QStringLiteral("Failed to add profile"), QStringLiteral("<i>Bad response</i>")}));
    auto* alert = top<CustomAlertDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Failed to add profile"));
    EXPECT_TRUE(alert->titleLabel()->isVisible());
    EXPECT_EQ(alert->messageLabel()->text(), QStringLiteral("<i>Bad response</i>"));
    // With plain text the tags in the message are displayed as characters rather than rendered as
    // italics.
    EXPECT_EQ(alert->messageLabel()->textFormat(), Qt::PlainText);
    // The other 48 are outside the message area, giving a frame of 516.
    EXPECT_EQ(alert->width(), 468 + 48) << "the message area is 468 wide";
    alert->buttons().front()->click();
    ASSERT_TRUE(test::waitUntil([&] { return withMessage->done; }));

    // With no message the type moves into the message label and the title is hidden.
    auto typeOnly = at.run(dialogs.showCustomAlertFromErr(ErrorPair{QStringLiteral("Unexpected error"), std::nullopt}));
    alert = top<CustomAlertDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->titleLabel()->isVisible()) << "no title";
    EXPECT_EQ(alert->messageLabel()->text(), QStringLiteral("Unexpected error"));
    // Dismissing the layer's top panel ends the call too, without a button being pressed.
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return typeOnly->done; }));
}

TEST_F(SimpleDialogsTest, TheAlertStaysLeftToRightInARightToLeftLanguage) {
    // Both the application and the existing window are switched, so the dialog opened next takes
    // the new direction.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    at.window.setLayoutDirection(Qt::RightToLeft);
    auto out = at.run(dialogs.showCustomAlert(QStringLiteral("خطأ"), QStringLiteral("connection refused: 127.0.0.1:443")));
    auto* alert = top<CustomAlertDialog>();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isRightToLeft()) << "the frame follows the language";
    EXPECT_FALSE(alert->messageLabel()->isRightToLeft()) << "the message does not";
    const QRect text = alert->messageLabel()->contentsRect();
    const int used = alert->messageLabel()->fontMetrics().horizontalAdvance(alert->messageLabel()->text());
    // The text must be narrower than the label. If it filled the width, its ink would start at the
    // left under either alignment and the check below would prove nothing.
    EXPECT_LT(used, text.width());
    // Its first pixels of ink are at the left edge.
    const QImage picture = alert->messageLabel()->grab().toImage();
    int firstInk = picture.width();
    // The far right edge at mid height serves as the blank reference colour, because left-aligned
    // text shorter than the label does not reach it.
    const QRgb background = picture.pixel(picture.width() - 1, picture.height() / 2);
    // Scans column by column from the left. The break leaves just the inner loop, and the outer
    // one ends because firstInk no longer equals the width. A picture without ink leaves firstInk
    // at the full width, which fails the check.
    for (int x = 0; x < picture.width() && firstInk == picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != background) {
                firstInk = x;
                break;
            }
    // A few pixels are allowed for margin and glyph bearing.
    EXPECT_LT(firstInk, 8);
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
    // The direction belongs to the whole application, so it would otherwise carry over into later
    // tests.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(SimpleDialogsTest, TheConfirmationOrdersCancelBeforeItsPositiveText) {
    auto plain = at.run(dialogs.showConfirmation(QStringLiteral("Title"), QStringLiteral("Message")));
    auto* frame = top<ConfirmationDialog>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->buttons().size(), 2);
    EXPECT_EQ(frame->buttons()[0]->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(frame->buttons()[1]->text(), QStringLiteral("OK")) << "OK unless a positive text is given";
    // With the same 48 around the content, the frame may measure from 328 to 608.
    EXPECT_GE(frame->width(), 280 + 48);
    EXPECT_LE(frame->width(), 560 + 48);
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return plain->done; }));

    auto named = at.run(dialogs.showConfirmation(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Delete")));
    EXPECT_EQ(top<ConfirmationDialog>()->buttons()[1]->text(), QStringLiteral("Delete"));
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return named->done; }));
}

TEST_F(SimpleDialogsTest, HelpOpensTheTutorialAndLeavesTheDialogOpen) {
    auto out = at.run(dialogs.showNoActiveProfile());
    auto* frame = top<NoActiveProfileDialog>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->titleLabel()->text(), QStringLiteral("Choose a profile"));
    ASSERT_EQ(frame->buttons().size(), 2);
    EXPECT_EQ(frame->buttons()[0]->text(), QStringLiteral("Show me how"));
    frame->buttons()[0]->click();
    // The launch is not expected to be complete when click() returns, so the test waits for the
    // recorded address.
    ASSERT_TRUE(test::waitUntil([&] { return !at.uris->launched.isEmpty(); }));
    EXPECT_EQ(at.uris->launched, QList<QUrl>{QUrl(QStringLiteral("https://tavrik.app/tutorials/setup-server"))});
    // Lets queued work run first, so that a dialog about to close would have done so before the
    // next two checks.
    test::drainEvents();
    EXPECT_FALSE(out->done);
    EXPECT_EQ(at.layer->top(), frame);
    frame->buttons()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
}

TEST_F(SimpleDialogsTest, TheExperimentalNoticeOpensOnlyForExperimentalFeaturesNotDisabled) {
    // None in use: true at once, nothing shown.
    auto none = at.run(dialogs.showExperimentalFeatureNotice());
    // No wait is needed here, since the call finishes without a panel to answer.
    EXPECT_TRUE(none->done);
    EXPECT_TRUE(none->value);
    EXPECT_TRUE(at.layer->panels().empty());

    // A second notifier on the same container, whose callback reports experimental features as in
    // use. Its dialogs appear on the same layer, so top() finds them.
    DialogNotifier inUse(*at.container, [] { return true; });
    auto shown = at.run(inUse.showExperimentalFeatureNotice());
    auto* notice = top<ExperimentalFeatureNoticeDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->buttons()[0]->text(), QStringLiteral("CANCEL"));
    EXPECT_EQ(notice->buttons()[1]->text(), QStringLiteral("Connect"));
    EXPECT_FALSE(notice->disableBox()->isChecked());
    // The click ticks the box, and the setting is written at once rather than when the dialog
    // closes.
    notice->disableBox()->click();
    EXPECT_EQ(at.store->get(QStringLiteral("disable_experimental_feature_notice")), StoredValue(true));
    notice->disableBox()->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(at.store->get(QStringLiteral("disable_experimental_feature_notice")), StoredValue(false))
        << "a partly checked box writes false";
    // Leaves the stored setting true, which the last call of this test depends on to return
    // without a dialog.
    notice->disableBox()->setChecked(true);

    // The settings row closes the dialog with false, then goes to the settings page.
    notice->findChild<QPushButton*>(QStringLiteral("openSettings"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown->done; }));
    EXPECT_FALSE(shown->value);
    // Exactly one navigation is recorded, so neither opening the notice nor its checkbox caused
    // another.
    EXPECT_EQ(at.routes, QStringList{QStringLiteral("settings")});

    // Disabled: true at once.
    auto disabled = at.run(inUse.showExperimentalFeatureNotice());
    EXPECT_TRUE(disabled->done);
    EXPECT_TRUE(disabled->value);
    EXPECT_TRUE(at.layer->panels().empty());
}

TEST_F(SimpleDialogsTest, TheConsentIsMarkdownWithoutHtmlAndOpensOnlyWebLinks) {
    test::LogCapture logs;
    // Mixes Markdown, raw HTML and three links with different schemes, so one document covers both
    // the rendering and the link filter.
    const QString consent = QStringLiteral("# Terms\n\nRead **these** <b>terms</b> <script>alert(1)</script> at "
                                           "[the site](https://example.com/terms), not [here](file:///etc/passwd) "
                                           "nor [there](javascript:alert(1)).");
    auto out = at.run(dialogs.showFreeProfileConsent(consent, QStringLiteral("Free profile")));
    auto* frame = top<FreeProfileConsentDialog>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->buttons()[0]->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(frame->buttons()[1]->text(), QStringLiteral("Continue"));
    QTextBrowser* view = frame->consentView();
    const QString shown = view->document()->toPlainText();
    // The tags are looked for in the plain text of the document, where they appear just when they
    // were kept as characters.
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>terms</b>"))) << "raw HTML stays text: " << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(shown.contains(QStringLiteral("**"))) << "Markdown is rendered";

    // Emitting the signal directly stands in for a click on the link. The two refused addresses go
    // first, so by the time the web address has been launched they have had their turn, and the
    // exact list comparison shows that neither got through.
    emit view->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit view->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit view->anchorClicked(QUrl(QStringLiteral("https://example.com/terms")));
    ASSERT_TRUE(test::waitUntil([&] { return !at.uris->launched.isEmpty(); }));
    test::drainEvents();
    EXPECT_EQ(at.uris->launched, QList<QUrl>{QUrl(QStringLiteral("https://example.com/terms"))});

    // By keyboard: Tab moves to a link without opening it; the release of Return opens it.
    at.uris->launched.clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    // QTextBrowser marks the link it has moved to by selecting it, so a selection shows that Tab
    // landed on one.
    ASSERT_TRUE(view->textCursor().hasSelection()) << "a link has the focus";
    test::drainEvents();
    EXPECT_TRUE(at.uris->launched.isEmpty()) << "Tab opens nothing";
    // Press and release are sent separately to tell which of them opens the link. A single
    // keyClick would hide the difference.
    QTest::keyPress(view, Qt::Key_Return);
    test::drainEvents();
    EXPECT_TRUE(at.uris->launched.isEmpty()) << "nothing on the press";
    QTest::keyRelease(view, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !at.uris->launched.isEmpty(); }));
    // The web link is the first in the text, so one Tab is enough to reach it.
    EXPECT_EQ(at.uris->launched.front(), QUrl(QStringLiteral("https://example.com/terms")));
    EXPECT_FALSE(out->done) << "a link leaves the dialog open";

    frame->buttons()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
    EXPECT_TRUE(out->value);
}

// Shows a code, saves its picture and has an external reader decode it, so the check covers the
// pixels on screen rather than the encoder's own view of them.
TEST_F(SimpleDialogsTest, TheQrCodeReadsBackAsItsData) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) GTEST_SKIP() << "zbarimg (Debian zbar-tools) is not installed";
    // Holds a line break, spaces, a second # and a non-ASCII letter, each of which a wrong
    // encoding or escaping could alter on the way.
    const QString data = QStringLiteral("#profile-title: LAN only\ntavrik://import/http://192.168.1.2:12345/sub?x=ü#LAN only");
    auto out = at.run(dialogs.showQrCode(data, QStringLiteral("A rather long profile name that does not fit in the strip")));
    auto* qr = top<QrCodeDialog>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->width(), 268);
    EXPECT_EQ(qr->codeLabel()->width(), 268);
    // The picture is taken from the label's pixmap and not from a screen grab, so the window's
    // scaling plays no part.
    const QImage code = qr->codeLabel()->pixmap().toImage();
    // Pixel (1, 1) lies in the margin around the code. Readers need that light border to find the
    // symbol, also when the dialog is dark.
    EXPECT_EQ(code.pixelColor(1, 1), QColor(Qt::white)) << "on white";
    EXPECT_TRUE(qr->messageLabel()->text().endsWith(QChar(0x2026))) << "a long message is cut with an ellipsis";

    const QString file = at.home.file(QStringLiteral("qr.png"));
    ASSERT_TRUE(code.save(file));
    QProcess zbar;
    // Raw output leaves out the symbol type that zbarimg prints before the data, and quiet mode
    // leaves out its summary. The comparison below is exact, so any extra character would fail it.
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
    // Waits up to 30 seconds, as the reader is a separate process.
    ASSERT_TRUE(zbar.waitForFinished(30000));
    const QString read = QString::fromUtf8(zbar.readAllStandardOutput());
    EXPECT_EQ(read.toStdString(), data.toStdString());
    at.layer->dismissTop();
    ASSERT_TRUE(test::waitUntil([&] { return out->done; }));
}

}  // namespace
}  // namespace zarvo::ui
