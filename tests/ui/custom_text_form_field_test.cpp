/*
 * Checks how text direction is chosen from the script and how CustomTextFormField applies it, then
 * how the field's validator and change callback behave. The inner line edit and error label are
 * found by object name, so renaming either breaks these tests.
 */
#include "ui/custom_text_form_field.h"
#include "utils/text_direction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zarvo;

TEST(TextDirection, EmptyHasNoneAndRightToLeftScriptsTurnTheField) {
    EXPECT_EQ(fieldTextDirection(QString()), std::nullopt);
    EXPECT_EQ(textDirection(QStringLiteral("profile")), Qt::LeftToRight);
    EXPECT_EQ(textDirection(QStringLiteral("سلام")), Qt::RightToLeft);
    EXPECT_EQ(textDirection(QStringLiteral("مرحبا")), Qt::RightToLeft);

    CustomTextFormField field({.label = QStringLiteral("Name"), .hint = QStringLiteral("Profile name")});
    auto* edit = field.findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Profile name"));
    EXPECT_EQ(edit->layoutDirection(), Qt::LeftToRight);
    // Typed as key events carrying text (QTest only types ASCII).
    for (const QChar ch : QStringLiteral("سلام")) {
        // The key code is 0 because only the text matters for insertion. sendEvent delivers at
        // once, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(field.text(), QStringLiteral("سلام"));
    EXPECT_EQ(edit->layoutDirection(), Qt::RightToLeft);
}

TEST(CustomTextFormFieldTest, ValidatorMessageShowsAndClears) {
    QString changed;
    // The callback holds a reference to changed, which is declared first and so outlives the
    // field.
    CustomTextFormField field({.onChanged = [&](const QString& t) { changed = t; },
                               .validator = [](const QString& t) -> std::optional<QString> {
                                   if (t.isEmpty()) return QStringLiteral("Name is required");
                                   return std::nullopt;
                               }});
    // The untouched field is empty, so the validator refuses it.
    EXPECT_EQ(field.validate(), std::optional<QString>(QStringLiteral("Name is required")));
    auto* edit = field.findChild<QLineEdit*>(QStringLiteral("field"));
    QTest::keyClicks(edit, QStringLiteral("Home"));
    EXPECT_EQ(changed, QStringLiteral("Home"));
    EXPECT_EQ(field.validate(), std::nullopt);
    // The field is never shown, so isVisible would be false either way; isHidden tells whether the
    // label itself was hidden.
    EXPECT_TRUE(field.findChild<QLabel*>(QStringLiteral("fieldError"))->isHidden());
}
