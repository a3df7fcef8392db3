// Checks that the libraries in src/ include only downwards, that logic stays widget-free, and, given
// the features' declarations, that a feature includes only the features it declares and that the
// declarations form no loop.
//
//   include_direction_check [--widgets <Qt module header folder>]... [--features <declarations>] <src folder>
//
// Prints every include that goes against the direction (file:line: header: reason) and any loop,
// and fails when there is one. The rules are in include_direction.h and docs/architecture.md.

#include "include_direction/include_direction.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    zarvo::includes::Rules rules;
    std::filesystem::path srcRoot;
    std::filesystem::path declarations;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--widgets" && i + 1 < argc) {
            rules.widgetHeaderDirs.emplace_back(argv[++i]);
        } else if (arg == "--features" && i + 1 < argc && declarations.empty()) {
            declarations = argv[++i];
        } else if (srcRoot.empty() && !arg.starts_with("--")) {
            srcRoot = arg;
        } else {
            std::cerr << "usage: include_direction_check [--widgets <folder>]... [--features <declarations>] <src folder>\n";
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

    bool failed = false;
    if (!declarations.empty()) {
        std::ifstream in(declarations);
        if (!in) {
            std::cerr << "include_direction_check: cannot read the features' declarations " << declarations << "\n";
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto uses = zarvo::includes::parseFeatureUses(text.str());
        if (!uses) {
            std::cerr << declarations.string() << ": " << uses.error() << "\n";
            return 2;
        }
        if (const auto loop = zarvo::includes::featureLoop(*uses); !loop.empty()) {
            std::cout << "the declared features form a loop:";
            for (std::size_t i = 0; i < loop.size(); ++i) std::cout << (i == 0 ? " " : " -> ") << loop[i];
            std::cout << "\n";
            failed = true;
        }
        rules.featureUses = std::move(*uses);
    }

    const auto violations = zarvo::includes::check(srcRoot, rules);
    for (const auto& v : violations)
        std::cout << v.file << ":" << v.line << ": " << v.header << ": " << v.reason << "\n";
    if (!violations.empty()) std::cout << violations.size() << " include(s) against the direction\n";
    if (failed || !violations.empty()) return 1;
    std::cout << "include direction kept\n";
    return 0;
}
