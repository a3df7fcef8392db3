// The one-line label in both layout directions: it stands at the start side of the page, reads the
// same on either side, and a Latin text that does not fit keeps its ellipsis after its last letter
// in a right-to-left page.

#include "support/ink.h"
#include "ui/widget/elided_label.h"

#include <gtest/gtest.h>

namespace zarvo::ui {
namespace {

const QString kLatin = QStringLiteral("Frankfurt Main Germany 01");
const QString kArabic = QString::fromUtf16(u"الخادم الرئيسي في فرانكفورت ألمانيا");

// `text` in a label `width` wide, in an application laid out in `direction`.
QImage drawn(const QString& text, Qt::LayoutDirection direction, int width) {
    const test::AppLayoutDirection layout(direction);
    ElidedLabel label(text);
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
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
        bool readsLeftToRight;
    } table[] = {{kLatin, true}};
    for (const auto& row : table) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(row.text.toStdString() + (direction == Qt::RightToLeft ? " in RTL" : " in LTR"));
            QString shown;
            {
                const test::AppLayoutDirection layout(direction);
                ElidedLabel label(row.text);
                label.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
                label.resize(120, label.sizeHint().height() + 8);
                shown = label.shownText();
            }
            ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
            const QImage cut = drawn(row.text, direction, 120);
            EXPECT_GT(test::inkBounds(cut).width(), 90);
            // The letters kept come first in reading order and the ellipsis after them: on the
            // right of a Latin text, in a right-to-left page too.
            const QImage kept = drawn(shown.chopped(1), direction, 120);
            const QImage ellipsis = drawn(QString(QChar(0x2026)), direction, 120);
            EXPECT_TRUE(test::inkShapeAtEnd(cut, kept, row.readsLeftToRight));
            EXPECT_TRUE(test::inkShapeAtEnd(cut, ellipsis, !row.readsLeftToRight));
        }
    }
}

}  // namespace
}  // namespace zarvo::ui
