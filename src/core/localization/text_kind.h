#pragma once

#include <cstdint>
#include <string_view>

namespace zarvo {

// What a dotted key of the text tree holds.
enum class TextKind : std::uint8_t {
    Plain,          // a constant text
    Linked,         // a text that embeds other texts of the same tree
    Parameterised,  // a text with named parameters
    Plural,         // a text chosen by a count `n`
    Rich,           // a text with links, built from span builders
    MapEntry,       // one entry of a map member
};

// The forms a plural text may give, in the order the data names them.
enum class PluralForm : std::uint8_t { Zero, One, Two, Few, Many, Other };
inline constexpr int kPluralFormCount = 6;
inline constexpr std::string_view kPluralFormNames[kPluralFormCount] = {
    "zero", "one", "two", "few", "many", "other"};

// One dotted key of the English tree, in declaration order. `params` holds the names of the
// parameters (or span builders) separated by single spaces, in the order of the typed signature.
struct TextKeyInfo {
    std::string_view key;
    TextKind kind;
    std::string_view params;
};

}  // namespace zarvo
