// One libFuzzer target: the entry named by ZARVO_FUZZ_TARGET (see fuzz/CMakeLists.txt).

#include "fuzz_entries.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const zarvo::fuzz::Target* entry = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    entry = zarvo::fuzz::target(ZARVO_FUZZ_TARGET);
    if (!entry) {
        std::fprintf(stderr, "no fuzz entry named %s\n", ZARVO_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto outcome = entry->run(std::string_view(reinterpret_cast<const char*>(data), size));
    // A refusal always says why.
    if (!outcome.accepted && outcome.failure.empty()) std::abort();
    return 0;
}
