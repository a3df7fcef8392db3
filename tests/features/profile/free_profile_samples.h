#pragma once

// One entry of a published free list, for the tests of the list and its grid.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zarvo::test {

// An entry titled `title` (its Persian title "fa " + title), for `regions`, needing `features`
// when given; its subscription is https://sub.example.com/<title>.
inline nlohmann::json freeEntry(const char* title, std::vector<std::string> regions,
                                std::optional<std::vector<std::string>> features = {}) {
    nlohmann::json out{{"region", regions},
                       {"title", {{"en", title}, {"fa", std::string("fa ") + title}}},
                       {"sublink", std::string("https://sub.example.com/") + title},
                       {"tags", {{"en", {"fast", "free"}}, {"fa", {"fa tag"}}}},
                       {"consent", {{"en", "Agree to [terms](https://terms.example.com)"}, {"fa", "fa consent"}}}};
    if (features) out["needed_features"] = *features;
    return out;
}

}  // namespace zarvo::test
