// The keyboard's focus mark: a ring only on the control the keyboard brought the focus to, one at a
// time, and none after mouse use (a click, a control handed the focus when the clicked one went
// away, a dialog closed with the mouse giving the focus back to the tile that opened it).

#include "support/dialog_fixture.h"
#include "ui/overlay/dialog_frame.h"
#include "ui/widget/keyboard_focus_ring.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

bool marked(const QWidget* widget) { return widget->property("keyboardFocus").toBool(); }

// The widgets of `window` that carry the mark.
QStringList markedIn(const QWidget& window) {
    QStringList out;
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (marked(w)) out << w->objectName();
    return out;
}

class KeyboardFocusRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        markKeyboardFocusEverywhere();
        auto* column = new QVBoxLayout(&window);
        for (const char* name : {"first", "second", "third"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), &window);
            button->setObjectName(QString::fromLatin1(name));
            button->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(button);
            buttons << button;
        }
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void tab() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::drainEvents();
    }

    QWidget window;
    QList<QPushButton*> buttons;
};

TEST_F(KeyboardFocusRingTest, OnlyTheKeyboardsFocusIsMarkedAndOnlyOnce) {
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), buttons[0]);
    EXPECT_TRUE(markedIn(window).isEmpty()) << "a click marks nothing";

    tab();
    ASSERT_EQ(QApplication::focusWidget(), buttons[1]);
    EXPECT_EQ(markedIn(window), QStringList{QStringLiteral("second")});
    tab();
    EXPECT_EQ(markedIn(window), QStringList{QStringLiteral("third")}) << "one ring at a time";

    // A click elsewhere takes the ring away, also from the control that keeps the focus.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(markedIn(window).isEmpty());
    tab();
    QTest::mousePress(buttons[1], Qt::LeftButton);
    QTest::mouseRelease(buttons[1], Qt::LeftButton);
    EXPECT_TRUE(markedIn(window).isEmpty()) << "pressing the focused control clears its ring";

    // Another window taking the focus for a while leaves the mark as it was.
    tab();
    ASSERT_EQ(markedIn(window), QStringList{QStringLiteral("third")});
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(markedIn(window), QStringList{QStringLiteral("third")});
}

TEST_F(KeyboardFocusRingTest, AFocusHandedOnAfterAClickIsNotMarked) {
    // The clicked control goes away: Qt hands the focus to the next one with Tab's reason.
    QObject::connect(buttons[0], &QPushButton::clicked, buttons[0], &QWidget::hide);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    test::drainEvents();
    ASSERT_NE(QApplication::focusWidget(), buttons[0]);
    EXPECT_TRUE(markedIn(window).isEmpty());
}

class DialogFocusRingTest : public test::DialogFixture {};

TEST_F(DialogFocusRingTest, ADialogClosedWithTheMouseGivesTheFocusBackUnmarked) {
    markKeyboardFocusEverywhere();
    auto* tile = new QPushButton(QStringLiteral("Profile"), &overlay.window);
    tile->setObjectName(QStringLiteral("tile"));
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setGeometry(20, 20, 200, 40);
    tile->show();
    auto* before = new QPushButton(QStringLiteral("Before"), &overlay.window);
    before->setGeometry(20, 80, 200, 40);
    before->show();
    QWidget::setTabOrder(before, tile);
    overlay.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overlay.window));

    for (const bool fromKeyboard : {false, true}) {
        SCOPED_TRACE(fromKeyboard ? "opened and closed with the keyboard" : "opened and closed with the mouse");
        std::shared_ptr<test::Outcome<bool>> out;
        QObject::connect(tile, &QPushButton::clicked, tile, [&] {
            out = start([](DialogNotifier& d) -> QCoro::Task<bool> {
                auto shown = d.showOk(QStringLiteral("Saved"), QStringLiteral("All is kept."));
                co_await shown;
                co_return true;
            }(dialogs));
        }, Qt::SingleShotConnection);
        if (fromKeyboard) {
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), tile);
            ASSERT_TRUE(marked(tile));
            QTest::keyClick(tile, Qt::Key_Space);
        } else {
            QTest::mouseClick(tile, Qt::LeftButton);
        }
        test::drainEvents();
        auto* frame = top<DialogFrame>();
        ASSERT_NE(frame, nullptr);
        auto* ok = frame->findChild<QPushButton*>(QStringLiteral("ok"));
        ASSERT_NE(ok, nullptr);
        if (fromKeyboard)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(settle(out));
        test::drainEvents();
        EXPECT_EQ(QApplication::focusWidget(), tile);
        if (fromKeyboard)
            EXPECT_EQ(markedIn(overlay.window), QStringList{QStringLiteral("tile")}) << "the keyboard's ring comes back";
        else
            EXPECT_TRUE(markedIn(overlay.window).isEmpty()) << markedIn(overlay.window).join(u',').toStdString();
    }
}

}  // namespace
}  // namespace zarvo::ui
