// Checks that every `co_await` in the given source folders awaits a named local.
// Usage: await_check FOLDER...   Prints each offending line and exits with 1 when there is one.

#include "await_rule.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: await_check FOLDER...\n";
        return 2;
    }
    int count = 0;
    for (int a = 1; a < argc; ++a) {
        if (!fs::is_directory(argv[a])) {
            std::cerr << "await_check: not a folder: " << argv[a] << '\n';
            return 2;
        }
        for (const auto& entry : fs::recursive_directory_iterator(argv[a])) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            for (const auto& f : zarvo::tools::findUnnamedAwaits(text.str())) {
                std::cout << entry.path().string() << ':' << f.line << ": co_await of \"" << f.operand
                          << "\": await a named local instead (auto task = ...; co_await task;)\n";
                ++count;
            }
        }
    }
    if (count > 0) std::cout << count << " co_await expression(s) break the await rule\n";
    return count > 0 ? 1 : 0;
}
