#pragma once

// Plain C++ only: the build-time text generator reads data files through it too.

#include <string>
#include <string_view>

namespace zarvo {

// How deeply a JSON document from outside (subscriptions, pasted or imported configurations,
// overrides, rule imports, server answers, text data) may nest arrays and objects. Real documents
// stay far below it; a deeper one is refused before it is parsed, so reading it, writing it out
// again or freeing it never costs time, memory or stack in proportion to its depth.
inline constexpr int kMaxJsonDepth = 64;

// Whether `json` nests arrays and objects deeper than `limit` (brackets inside strings do not
// count). One pass over the text, nothing allocated; meant to run before the parse.
inline bool jsonNestsDeeperThan(std::string_view json, int limit = kMaxJsonDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// "nests deeper than 64 levels", for the refusal of a document that does.
inline std::string jsonTooDeepText() { return "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

}  // namespace zarvo
