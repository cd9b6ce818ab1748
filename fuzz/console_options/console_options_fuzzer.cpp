// The console's argument parser over any command line: the input is the
// arguments, each ended by a NUL byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "support/private_place.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"korvex"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            word += static_cast<char>(data[i]);
        } else {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    // As the C runtime hands them over: writable, and closed by a null pointer.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    ConsoleOptions options;
    std::string error;
    const bool ok = parseOptions(static_cast<int>(words.size()), argv.data(), options, error);
    // A refusal always says why, and only a refusal has something to say.
    FUZZ_CHECK(ok == error.empty());
    return 0;
}
