// The dialogs used from the keyboard: the first focus is a control the user sees, Tab stops only at
// such controls, Enter presses the default button (or the focused one), and in a text dialog Enter
// on a refused text shows the check's message inside the dialog.

#include "support/dialog_fixture.h"
#include "ui/overlay/dialog_frame.h"
#include "ui/overlay/setting_text_dialog.h"
#include "ui/custom_text_form_field.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace zarvo::ui {
namespace {

class DialogKeyboardTest : public test::DialogFixture {
protected:
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
        test::drainEvents();
    }
    // The focus is on one of `frame`'s visible, enabled buttons.
    static bool onAButton(DialogFrame* frame) {
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        return button && frame->buttons().contains(button) && button->isVisible() && button->isEnabled();
    }
};

TEST_F(DialogKeyboardTest, EnterPressesTheDefaultButtonAndTabStopsOnlyAtVisibleControls) {
    struct Kind {
        const char* name;
        std::function<QCoro::Task<bool>()> open;
        const char* defaultButton;
        bool answer;  // what Enter answers
    };
    const auto done = [](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await task;
        co_return true;
    };
    const std::vector<Kind> kinds{
        {"ok", [&] { return done(dialogs.showOk(QStringLiteral("Saved"), QStringLiteral("All is kept."))); }, "ok", true},
        {"choose a profile", [&] { return done(dialogs.showNoActiveProfile()); }, "ok", true},
        {"alert", [&] { return done(dialogs.showCustomAlert(QStringLiteral("Failed"), QStringLiteral("Try again."))); }, "ok", true},
        {"delete confirmation",
         [&] { return dialogs.showConfirmation(QStringLiteral("Delete profile"), QStringLiteral("Delete \"Work\"?"), QStringLiteral("Delete")); },
         "positive", true},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Enter at once presses the default button.
        auto first = start(kind.open());
        auto* frame = qobject_cast<DialogFrame*>(layer()->top());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(onAButton(frame));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(kind.defaultButton));
        press(Qt::Key_Return);
        ASSERT_TRUE(settle(first));
        EXPECT_EQ(first->value, kind.answer);

        // Every Tab, forward and back, lands on a button the user sees; Enter presses the one it
        // lands on.
        auto second = start(kind.open());
        frame = qobject_cast<DialogFrame*>(layer()->top());
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            EXPECT_TRUE(onAButton(frame)) << "tab " << i << " on " << QApplication::focusWidget()->metaObject()->className();
        }
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(onAButton(frame)) << "back tab";
        QPushButton* landed = qobject_cast<QPushButton*>(QApplication::focusWidget());
        ASSERT_NE(landed, nullptr);
        int clicks = 0;
        QObject::connect(landed, &QPushButton::clicked, [&clicks] { ++clicks; });
        press(Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(settle(second));
        EXPECT_EQ(clicks, 1);
    }
    EXPECT_TRUE(overlay.uris->launched.isEmpty()) << "Enter never opened the help page";
}

// A refused text: Enter keeps the dialog and shows the check's message inside the dialog's visible
// area; a valid text then closes it.
TEST_F(DialogKeyboardTest, EnterOnARefusedTextShowsTheMessageInsideTheDialog) {
    const std::function<std::optional<QString>(QString)> port = [](QString t) -> std::optional<QString> {
        if (t.toInt() >= 1 && t.toInt() <= 65535) return std::nullopt;
        return QStringLiteral("Valid \"Port\" or \"Port Range\" like\n80 or 1:65000");
    };
    auto out = start(dialogs.showSettingText(QStringLiteral("Port"), port, QString()));
    auto* dialog = top<SettingTextDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), dialog->field()->editor());
    QTest::keyClicks(dialog->field()->editor(), QStringLiteral("70000"));
    press(Qt::Key_Return);
    EXPECT_FALSE(out->done);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("fieldError"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Valid \"Port\"")));
    QRect visible = dialog->rect();
    if (auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("dialogScroll")))
        visible &= QRect(scroll->viewport()->mapTo(dialog, QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(visible.contains(QRect(error->mapTo(dialog, QPoint(0, 0)), error->size())))
        << "the message lies inside the dialog, not below its fold";
    EXPECT_TRUE(layer()->rect().contains(dialog->geometry()));

    dialog->field()->setText(QString());
    QTest::keyClicks(dialog->field()->editor(), QStringLiteral("8080"));
    press(Qt::Key_Return);
    ASSERT_TRUE(settle(out));
    EXPECT_EQ(out->value, QStringLiteral("8080"));
}

}  // namespace
}  // namespace zarvo::ui
