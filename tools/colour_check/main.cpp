// Checks that src/ takes its colours from the theme's roles and its styles from the generated style
// sheet. Usage: colour_check SRC   Prints each offending line and exits with 1 when there is one.

#include "colour_rule.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: colour_check SRC\n";
        return 2;
    }
    const fs::path root = argv[1];
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (zarvo::tools::colourLiteralsAllowed(relative)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const auto& f : zarvo::tools::findColourLiterals(text.str())) {
            std::cout << entry.path().string() << ':' << f.line << ": " << f.what
                      << ": take the colour from a role of the theme, the style from the generated sheet\n";
            ++count;
        }
    }
    if (count > 0) std::cout << count << " colour literal(s) or local style sheet(s) outside the theme\n";
    return count > 0 ? 1 : 0;
}
