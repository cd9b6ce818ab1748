// The journal reader over any text: what a dead process left, cut anywhere,
// or planted. Only the reading is fuzzed; the recovery that acts on what was
// read changes files, and no input may make it change any.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/file_fingerprint.h"
#include "engine/rewrite_journal.h"
#include "support/private_place.h"

namespace {

using Fates = std::map<std::string, WorkFileFate>;

bool sameFate(const WorkFileFate& a, const WorkFileFate& b)
{
    const CopyBackEntry &x = a.copy, &y = b.copy;
    return a.made == b.made && a.id == b.id && a.copying == b.copying && a.done == b.done &&
           x.target == y.target && x.targetId == y.targetId && x.work == y.work && x.workId == y.workId &&
           x.original == y.original && x.originalPages == y.originalPages && x.originalCut == y.originalCut &&
           x.rewrite == y.rewrite;
}

bool sameFates(const Fates& a, const Fates& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && sameFate(x.second, y.second);
    });
}

// A whole line that names a work file no run makes: read after a text, it is
// in the fates only when the reading got through all of that text.
const std::string sentinelName = "\x01sentinel";
const std::string sentinelLine = []() {
    const std::string body = "W 1:1 %01sentinel";
    char check[12];
    std::snprintf(check, sizeof check, "%08x", pageHash(body.data(), body.size()));
    return body + " " + check + "\n";
}();

bool readsThrough(const std::string& text)
{
    return readJournal(text + sentinelLine).count(sentinelName) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Fates fates = readJournal(text);
    for (const auto& [work, fate] : fates) {
        // A copy back is filed under the work file it names.
        if (fate.copying) FUZZ_CHECK(fate.copy.work == work);
    }
    if (text.find("sentinel") != std::string::npos) return 0;

    // The reading ends at the first line that does not read, and that line
    // changes nothing: the text up to it reads the same as the whole. A last
    // line without its line feed reads as one with it.
    const std::string whole = text.empty() || text.back() == '\n' ? text : text + "\n";
    std::vector<std::size_t> ends{0};  // where each run of whole lines ends
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (whole[i] == '\n') ends.push_back(i + 1);
    // Once the reading ends, no longer text reads through: the last run of
    // lines that does is found by halving.
    std::size_t low = 0, high = ends.size() - 1;
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (readsThrough(whole.substr(0, ends[middle])))
            low = middle;
        else
            high = middle - 1;
    }
    FUZZ_CHECK(sameFates(fates, readJournal(whole.substr(0, ends[low]))));
    return 0;
}
