// The one-line label in both layout directions: it stands at the start side of the page, and a
// text that does not fit keeps its ellipsis after its own last letter, whatever the page's
// direction (a Latin name in a Persian page, an Arabic name in an English one).

#include "support/ink.h"
#include "ui/widget/elided_label.h"

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

const QString kLatin = QStringLiteral("Frankfurt Main Germany 01");
const QString kArabic = QString::fromUtf16(u"الخادم الرئيسي في فرانكفورت ألمانيا");

QImage drawn(const QString& text, Qt::LayoutDirection direction, int width) {
    ElidedLabel label(text);
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    label.setLayoutDirection(direction);
    label.resize(width, label.sizeHint().height() + 8);
    return test::inkImage(label);
}

TEST(ElidedLabelTest, ATextThatFitsStandsAtTheStartSideOfThePage) {
    for (const QString& text : {kLatin, kArabic}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(text.toStdString() + (direction == Qt::RightToLeft ? " in RTL" : " in LTR"));
            const QImage image = drawn(text, direction, 800);
            const QRect ink = test::inkBounds(image);
            ASSERT_FALSE(ink.isEmpty());
            if (direction == Qt::RightToLeft) {
                EXPECT_GT(ink.left(), image.width() / 2);
                EXPECT_GE(ink.right(), image.width() - 3);
            } else {
                EXPECT_LT(ink.right(), image.width() / 2);
                EXPECT_LE(ink.left(), 2);
            }
            // The text reads the same on either side.
            EXPECT_TRUE(test::sameInkShape(image, drawn(text, Qt::LeftToRight, 800)));
        }
    }
}

TEST(ElidedLabelTest, ACutTextKeepsItsEllipsisAfterItsLastLetter) {
    const struct {
        QString text;
        bool ellipsisOnTheRight;  // where the text's own reading ends
    } table[] = {{kLatin, true}, {kArabic, false}};
    for (const auto& row : table) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(row.text.toStdString() + (direction == Qt::RightToLeft ? " in RTL" : " in LTR"));
            ElidedLabel label(row.text);
            label.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            label.resize(120, label.sizeHint().height() + 8);
            ASSERT_TRUE(label.shownText().endsWith(QChar(0x2026)));
            const QImage image = drawn(row.text, direction, 120);
            const QRect ink = test::inkBounds(image);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GT(ink.width(), 90);
            // The last dots of the ellipsis sit on the baseline: the columns at that end hold only
            // low ink, where a letter would reach up.
            const int span = std::max(2, label.fontMetrics().horizontalAdvance(QChar(0x2026)) / 4);
            const int top = row.ellipsisOnTheRight ? test::inkTop(image, ink.right() + 1 - span, ink.right() + 1)
                                                   : test::inkTop(image, ink.left(), ink.left() + span);
            EXPECT_GT(top, ink.top() + ink.height() / 2);
        }
    }
}

}  // namespace
}  // namespace zarvo::ui
