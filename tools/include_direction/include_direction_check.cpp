// Checks that the libraries in src/ include only downwards, and that logic stays widget-free.
//
//   include_direction_check [--widgets <Qt module header folder>]... <src folder>
//
// Prints every include that goes against the direction (file:line: header: reason) and fails when
// there is one. The rules are in include_direction.h and docs/architecture.md.

#include "include_direction/include_direction.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    zarvo::includes::Rules rules;
    std::filesystem::path srcRoot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--widgets" && i + 1 < argc) {
            rules.widgetHeaderDirs.emplace_back(argv[++i]);
        } else if (srcRoot.empty() && !arg.starts_with("--")) {
            srcRoot = arg;
        } else {
            std::cerr << "usage: include_direction_check [--widgets <folder>]... <src folder>\n";
            return 2;
        }
    }
    if (srcRoot.empty() || !std::filesystem::is_directory(srcRoot)) {
        std::cerr << "include_direction_check: no source folder " << srcRoot << "\n";
        return 2;
    }
    for (const auto& dir : rules.widgetHeaderDirs) {
        if (!std::filesystem::is_directory(dir)) {
            std::cerr << "include_direction_check: no widget header folder " << dir << "\n";
            return 2;
        }
    }

    const auto violations = zarvo::includes::check(srcRoot, rules);
    for (const auto& v : violations)
        std::cout << v.file << ":" << v.line << ": " << v.header << ": " << v.reason << "\n";
    if (!violations.empty()) {
        std::cout << violations.size() << " include(s) against the direction\n";
        return 1;
    }
    std::cout << "include direction kept\n";
    return 0;
}
