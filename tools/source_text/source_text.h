#pragma once

#include <string>
#include <string_view>

namespace zarvo::tools {

// C++ source text in two views of its length, newlines kept, so that positions and line numbers
// stay those of the source.
struct SourceText {
    // The code: comments blanked, and the contents of string and character literals (their quotes stay).
    std::string code;
    // The contents of the string literals (raw ones too) alone.
    std::string literals;
};

SourceText splitSource(std::string_view source);

bool isWordChar(char c);

}  // namespace zarvo::tools
