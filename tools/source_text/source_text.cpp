/*
 * Separates C++ source into its code and the contents of its string literals. A single scan runs
 * from left to right and jumps over a comment or literal as a whole, so a // inside a string
 * starts no comment and a quote inside a comment starts no string. Both views keep the length and
 * newlines of the source, so an offset means the same place in each.
 */
#include "source_text.h"

#include <cctype>

namespace zarvo::tools {

// The cast is needed because isalnum is undefined for negative char values, such as bytes of UTF-8
// text.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

SourceText splitSource(std::string_view src) {
    std::string code(src), text(src.size(), ' ');
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < code.size(); ++k)
            if (code[k] != '\n') code[k] = ' ';
    };
    auto keepText = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < src.size(); ++k) text[k] = src[k];
    };
    for (std::size_t k = 0; k < src.size(); ++k)
        if (src[k] == '\n') text[k] = '\n';
    std::size_t i = 0;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            const std::size_t end = src.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? src.size() : end;
            blank(i, stop);
            i = stop;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            const std::size_t end = src.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? src.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"' && (i == 0 || !isWordChar(src[i - 1]) ||
                                                                           src[i - 1] == '8' || src[i - 1] == 'u' ||
                                                                           src[i - 1] == 'U' || src[i - 1] == 'L')) {
            const std::size_t open = src.find('(', i + 2);
            if (open == std::string_view::npos) break;
            // Builds the closing mark from the delimiter: R"x(a"b)x" ends at )x" and not at the
            // quote after a.
            std::string close(1, ')');
            close.append(src.substr(i + 2, open - i - 2));
            close.push_back('"');
            const std::size_t end = src.find(close, open);
            const std::size_t stop = end == std::string_view::npos ? src.size() : end;
            blank(open + 1, stop);
            keepText(open + 1, stop);
            i = stop == src.size() ? stop : stop + close.size();
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1]))))) {
            // A quote after a hex digit is a digit separator (1'000), not a character literal.
            std::size_t k = i + 1;
            while (k < src.size() && src[k] != c && src[k] != '\n') k += src[k] == '\\' ? 2 : 1;
            // A backslash as the very last character steps k past the end, hence the limit.
            const std::size_t stop = std::min(k, src.size());
            blank(i + 1, stop);
            if (c == '"') keepText(i + 1, stop);
            // Steps over the closing quote, or over the newline that ended an unclosed literal.
            i = stop < src.size() ? stop + 1 : stop;
        } else {
            ++i;
        }
    }
    return {std::move(code), std::move(text)};
}

}  // namespace zarvo::tools
