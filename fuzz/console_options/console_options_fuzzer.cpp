// The console's argument parser over any command line: the input is the
// arguments, each ended by a NUL byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "support/private_place.h"

namespace {

struct Parsed {
    bool ok;
    ConsoleOptions options;
    std::string error;
};

// The arguments as the C runtime hands them over: writable (the parser may
// reorder them), and closed by a null pointer.
Parsed parsed(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed p;
    p.ok = parseOptions(static_cast<int>(words.size()), argv.data(), p.options, p.error);
    return p;
}

bool same(const Parsed& a, const Parsed& b)
{
    const ConsoleOptions &x = a.options, &y = b.options;
    return a.ok == b.ok && a.error == b.error && x.path == y.path && x.search == y.search &&
           x.replacement == y.replacement && x.settings == y.settings && x.settingsFile == y.settingsFile &&
           x.undo == y.undo && x.runs == y.runs && x.help == y.help && x.version == y.version;
}

}  // namespace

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
    const Parsed first = parsed(words);
    // A refusal always says why, and only a refusal has something to say.
    FUZZ_CHECK(first.ok == first.error.empty());
    // Nothing of one parse is left for the next: the same words, the same result.
    FUZZ_CHECK(same(first, parsed(words)));
    return 0;
}
