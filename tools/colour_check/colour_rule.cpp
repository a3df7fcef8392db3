/*
 * Finds colours and style sheets written in place by running regular expressions over C++ source
 * one line at a time. findColourLiterals has the source split into a code view and a view of
 * string contents, both of the same length, then tests a line's code against one set of patterns
 * and its string contents against another. The patterns are compiled on first use and shared by
 * later calls. colourLiteralsAllowed answers a separate question about a path, and the caller asks
 * it before scanning the file.
 */
#include "colour_rule.h"

#include "source_text.h"

#include <array>
#include <regex>

namespace zarvo::tools {

namespace {

struct Pattern {
    std::regex regex;
    const char* what;
};

// These run on the code view, where a string literal keeps its quotes but has its contents
// blanked. QColor("red") is seen as QColor("   "), so the opening quote alone has to give it away.
const std::array<Pattern, 4>& codePatterns() {
    static const std::array<Pattern, 4> patterns = {{
        {std::regex(R"(\bQColor\s*\(\s*(\d|"|Qt\s*::))"), "a QColor of numbers or a name"},
        {std::regex(R"(\bQColor\s*::\s*from\w+\s*\(\s*(\d|"))"), "a QColor made from a number"},
        {std::regex(R"(\bQt\s*::\s*(white|black|red|darkRed|green|darkGreen|blue|darkBlue|cyan|darkCyan|magenta|)"
                    R"(darkMagenta|yellow|darkYellow|gray|darkGray|lightGray|color0|color1)\b)"),
         "a named Qt colour"},
        {std::regex(R"(\bQRgb\b[^;(]*=\s*0[xX][0-9a-fA-F]{6,8}\b)"), "a QRgb constant"},
    }};
    return patterns;
}

// These run on string contents, with blanks everywhere else. The closing \b makes the digit count
// exact: #123 matches, #1234 does not.
const std::array<Pattern, 3>& textPatterns() {
    static const std::array<Pattern, 3> patterns = {{
        {std::regex(R"((^|[^\w#])#([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})\b)"), "a #rrggbb colour"},
        {std::regex(R"(\brgba?\s*\()"), "an rgb() colour"},
        {std::regex(R"((color|background(-color)?|border(-\w+)?)\s*:[^;]*\b(white|black|red|green|blue|gray|grey|yellow|orange)\b)",
                    std::regex::icase),
         "a named colour in style text"},
    }};
    return patterns;
}

const std::regex& styleSheetCall() {
    static const std::regex call(R"(\bsetStyleSheet\s*\()");
    return call;
}

// Files that keep colours of their own, and why.
struct Allowed {
    std::string_view path;
    std::string_view reason;
};
constexpr Allowed kAllowed[] = {
    {"features/common/widget/organisation_flag.cpp", "the companies' own brand colours, and the white glyph on them"},
    {"features/proxy/widget/proxy_tile_delegate.cpp", "the white glyph on a company's brand badge"},
    {"features/common/widget/ip_country_flag.cpp", "a flag's own colours in its picture"},
    {"boot_error_screen.cpp", "shown when start-up failed, without the app's sheet: sets the theme's boot sheet itself"},
    {"features/app/widget/app_view.cpp", "sets the generated style sheet of the whole app"},
};

}  // namespace

std::vector<ColourFinding> findColourLiterals(std::string_view source) {
    const auto [code, text] = splitSource(source);
    std::vector<ColourFinding> found;
    std::size_t start = 0;
    int line = 1;
    while (start <= code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string::npos) end = code.size();
        const std::string codeLine = code.substr(start, end - start);
        // The same offsets cut both views. QColor("#fff") is therefore reported twice on its line,
        // once from each view.
        const std::string textLine = text.substr(start, end - start);
        // Every code pattern names a Qt type; every text pattern holds '#', "rgb" or a ':'. Lines
        // without them are skipped before the (slow) regular expressions.
        if (codeLine.find('Q') != std::string::npos)
            for (const Pattern& p : codePatterns())
                if (std::regex_search(codeLine, p.regex)) found.push_back({line, p.what});
        if (textLine.find_first_of("#:") != std::string::npos || textLine.find("rgb") != std::string::npos)
            for (const Pattern& p : textPatterns())
                if (std::regex_search(textLine, p.regex)) found.push_back({line, p.what});
        if (codeLine.find("setStyleSheet") != std::string::npos && std::regex_search(codeLine, styleSheetCall()))
            found.push_back({line, "a style sheet set on one widget"});
        // On the last line end is the size, so start becomes size + 1 and the loop ends. Empty
        // source still counts as one empty line.
        start = end + 1;
        ++line;
    }
    return found;
}

bool colourLiteralsAllowed(std::string_view path) {
    // The trailing slash keeps a folder such as ui/themes/ from matching; listed files must match
    // in full.
    if (path.starts_with("ui/theme/") || path.starts_with("core/theme/")) return true;
    for (const Allowed& a : kAllowed)
        if (path == a.path) return true;
    return false;
}

}  // namespace zarvo::tools
