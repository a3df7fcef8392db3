// Every stored fuzz input through its parser: no crash, no sanitizer report, and a refusal that
// says why. A file named "bad-…" must be refused and one named "ok-…" read; inputs the fuzzers
// found keep the name libFuzzer gave them and only must not crash.

#include "fuzz_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::fuzz {

// Test names and messages show the target's name.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

namespace {

namespace fs = std::filesystem;

// ZARVO_FUZZ_CORPUS comes from the build as a path; each target has a folder of its own name below
// it.
fs::path corpusFolder(const char* name) { return fs::path(ZARVO_FUZZ_CORPUS) / name; }

std::string readAll(const fs::path& path) {
    // Binary mode keeps line ends and null bytes as stored. A file that does not open gives an
    // empty string here.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EveryStoredInputIsReadOrRefusedWithAReason) {
    const Target& target = GetParam();
    const fs::path folder = corpusFolder(target.name);
    // Stops here on a missing folder, as directory_iterator would throw on it.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> inputs;
    for (const auto& file : fs::directory_iterator(folder))
        if (file.is_regular_file()) inputs.push_back(file.path());
    // Directory order is not specified; sorted, the inputs run in the same order everywhere.
    std::sort(inputs.begin(), inputs.end());
    // Without this an empty folder would pass, since the loop below would check nothing.
    EXPECT_FALSE(inputs.empty()) << "no stored input for " << target.name;
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const Outcome outcome = target.run(readAll(input));
        const std::string name = input.filename().string();
        EXPECT_TRUE(outcome.accepted || !outcome.failure.empty());
        // Each expectation fails on one combination: a name like bad-port with accepted true here,
        // one like ok-list with accepted false below. Other names meet just the reason check
        // above.
        EXPECT_FALSE(name.starts_with("bad-") && outcome.accepted) << "was read";
        EXPECT_FALSE(name.starts_with("ok-") && !outcome.accepted) << outcome.failure;
    }
}

// The last argument ends each test's name with the target's, so a failure shows its parser and one
// target can be run by filter.
INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(targets().begin(), targets().end()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(CorpusReplay, RefusalsNameTheFault) {
    // messagePart is a piece of the reason, not all of it. Sixty-five brackets on their own are
    // the first depth past the bound of 64.
    const struct {
        const char* target;
        std::string input;
        const char* messagePart;
    } cases[] = {
        {"core_content", "hy2://pw@h.example:443?security=none#H", "always runs over TLS"},
        {"core_content", "tuic://1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d:pw@h.example:10443?security=none#T",
         "always runs over TLS"},
        {"core_content", "trojan://pw@host.example:443#%FF", "not valid UTF-8"},
        {"core_content", "{\"outbounds\":[{\"type\":\"direct\"}],\"x\":" + std::string(100, '[') + std::string(100, ']') + "}",
         "nests deeper than 64 levels"},
        {"override_text", "{\"url-test-interval\": 10000000000000}", "out of the interval range"},
        {"override_text", "{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}", "nests deeper than 64 levels"},
        {"field_number_json", std::string(65, '[') + std::string(65, ']'), "nests deeper than 64 levels"},
        {"text_data", std::string(65, '[') + std::string(65, ']'), "nests deeper than 64 levels"},
        // Far beyond the bound: refused before any reading, with no stack or memory in proportion.
        {"option_import", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "nests deeper than 64 levels"},
        {"release_answer", std::string(100000, '[') + std::string(100000, ']'), "nests deeper than 64 levels"},
        {"update_feed", "<rss>" + repeated("<a>", 100000), "nests deeper than 64 levels"},
        {"option_import", "[]", "not a JSON object"},
    };
    for (const auto& c : cases) {
        // A target missing from the list gives null, which must end the test before run() is
        // called.
        const Target* t = target(c.target);
        ASSERT_NE(t, nullptr) << c.target;
        const Outcome outcome = t->run(c.input);
        // The longest input has 300005 characters, so just the first 80 go into the message.
        EXPECT_FALSE(outcome.accepted) << c.target << ": " << c.input.substr(0, 80);
        EXPECT_NE(outcome.failure.find(c.messagePart), std::string::npos) << outcome.failure;
    }
}

}  // namespace
}  // namespace zarvo::fuzz
