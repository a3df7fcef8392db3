#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::tools {

// One colour written in place, or one style sheet set on a single widget.
struct ColourFinding {
    int line = 0;
    std::string what;
};

// Finds, in C++ source text (comments skipped), the colours written as literals (QColor of numbers
// or a name, QColor::fromRgb and its siblings of a number, Qt's named colours except transparent, a
// QRgb constant, "#rrggbb", rgb()/rgba() or a named colour in style text) and every setStyleSheet
// call. Outside the theme, colours come from the scheme's roles and styles from the generated sheet.
std::vector<ColourFinding> findColourLiterals(std::string_view source);

// Whether `path` (relative to src/, with forward slashes) may hold colour literals or style sheets:
// the theme's folders, and the files on the allow-list with their reason.
bool colourLiteralsAllowed(std::string_view path);

}  // namespace zarvo::tools
