#pragma once

// The parsers that read input from outside the app, each behind one entry that takes raw bytes.
// The libFuzzer targets (targets/) call them, and the corpus replay test runs every stored input
// through them with the normal build.

#include <span>
#include <string>
#include <string_view>

namespace zarvo::fuzz {

// What one input did: read, or refused with the parser's own message.
struct Outcome {
    bool accepted = false;
    std::string failure;  // never empty when refused

    static Outcome ok() { return {true, {}}; }
    static Outcome refused(std::string why) { return {false, why.empty() ? std::string("refused") : std::move(why)}; }
};

struct Target {
    const char* name;  // the target's name, its corpus folder and its fuzzer's file name
    Outcome (*run)(std::string_view input);
};

// Every entry, by name: links, base64, subscription_headers, subscription_content, override_text,
// field_number_json, route_rule_file, option_document, preferences_file, core_content, text_data,
// option_import, release_answer, update_feed, redaction.
std::span<const Target> targets();
const Target* target(std::string_view name);

}  // namespace zarvo::fuzz
