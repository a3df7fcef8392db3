#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::tools {

// One `co_await` whose operand is not a named local.
struct AwaitFinding {
    int line = 0;
    std::string operand;
};

// Finds every `co_await` in C++ source text (comments and literals skipped) whose operand is
// anything other than a name, `*name` or `std::move(name)`. g++ 12 can destroy temporaries of a
// `co_await` expression twice, so the project awaits named locals only.
std::vector<AwaitFinding> findUnnamedAwaits(std::string_view source);

}  // namespace zarvo::tools
