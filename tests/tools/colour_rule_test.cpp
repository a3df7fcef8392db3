/*
 * Checks two functions: findColourLiterals, which reports colours written into source text with
 * their lines, and colourLiteralsAllowed, which decides by path whether a file may hold them. The
 * first test lists text that looks like a colour but must pass, the second gives one sample for
 * each reported shape, and the third covers the path rule.
 */
#include "colour_rule.h"

#include <gtest/gtest.h>

namespace zarvo::tools {
namespace {

TEST(ColourRuleTest, RolesTransparentAndWordsInCommentsOrTextPass) {
    // Near misses of the reported shapes: the hex mask passes although 0xFFFF9800 assigned to a
    // QRgb is reported, and the QColor built from ink's channels passes although its last argument
    // is a number. The quote inside '"' and the digit separators must not be taken for the start
    // of a text.
    const char* source = R"cpp(
        QColor fill = scheme.surfaceContainerLow;
        QColor none;
        pixmap.fill(Qt::transparent);
        painter.fillPath(shape, ui::withAlpha(scheme.shadow, 40));
        QColor shade = QColor(ink.red(), ink.green(), ink.blue(), 14);
        // QColor(0, 0, 0) and setStyleSheet("color: #d32f2f") in a comment
        /* Qt::white */
        label->setProperty("tone", QStringLiteral("error"));
        auto name = QStringLiteral("#app, #appBody");  // object names, not colours
        auto text = QStringLiteral("The white glyph; issue #12; black box");
        const QRgb mask = value & 0xFFFFFF;
        const char c = '"';
        int big = 1'000'000;
    )cpp";
    const auto found = findColourLiterals(source);
    EXPECT_TRUE(found.empty()) << found.size() << " found, first on line " << (found.empty() ? 0 : found[0].line);
}

TEST(ColourRuleTest, EveryLiteralShapeIsFoundWithItsLine) {
    const char* cases[] = {
        "painter.setBrush(QColor(0, 0, 0, 6));",
        "return dark ? QColor(0xFF8BC34A) : x;",
        "QColor c(QColor(\"#9e9e9e\"));",
        "return QColor::fromRgba(0xFFD52027);",
        "QColor c = QColor::fromRgb(18, 18, 18);",
        "p.fillPath(circle, Qt::white);",
        "static constexpr QRgb orange = 0xFFFF9800;",
        "label->setText(QStringLiteral(\"<font color='#B3261E'>x</font>\"));",
        "auto css = QStringLiteral(\"background: rgba(%1, %2, %3, 55%);\");",
        "auto css = QStringLiteral(\"QLabel { background: white; }\");",
        "auto svg = R\"(<rect fill=\"#239f40\"/>)\";",
        "label->setStyleSheet(sheet);",
    };
    for (const char* c : cases) {
        const std::string source = std::string("// first line\n") + c + "\n";
        const auto found = findColourLiterals(source);
        // At least one finding is enough, since one sample may hold several colours.
        ASSERT_FALSE(found.empty()) << c;
        EXPECT_EQ(found[0].line, 2) << c;
    }
}

TEST(ColourRuleTest, OnlyTheThemeFoldersAndTheListedFilesMayHoldColours) {
    EXPECT_TRUE(colourLiteralsAllowed("ui/theme/theme.cpp"));
    EXPECT_TRUE(colourLiteralsAllowed("core/theme/status_colours.h"));
    EXPECT_TRUE(colourLiteralsAllowed("features/common/widget/ip_country_flag.cpp"));
    EXPECT_FALSE(colourLiteralsAllowed("ui/custom_toast.cpp"));
    // The folder counts only from the start of the path, so ui/theme below features does not
    // qualify.
    EXPECT_FALSE(colourLiteralsAllowed("features/ui/theme/x.cpp"));
    // Listed files match by full name: the .cpp is allowed, its header is not.
    EXPECT_FALSE(colourLiteralsAllowed("features/common/widget/ip_country_flag.h"));
}

}  // namespace
}  // namespace zarvo::tools
