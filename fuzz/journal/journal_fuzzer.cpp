// The journal reader over any text: what a dead process left, cut anywhere,
// or planted. Only the reading is fuzzed; the recovery that acts on what was
// read changes files, and no input may make it change any.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_fingerprint.h"
#include "engine/journal_lines.h"
#include "support/private_place.h"

namespace {

using journal_lines::WorkFileFate;
using Fates = std::map<std::string, WorkFileFate>;

bool sameFate(const WorkFileFate& a, const WorkFileFate& b)
{
    const CopyBackEntry &x = a.copy, &y = b.copy;
    return a.named == b.named && a.namedAt == b.namedAt && a.made == b.made && a.id == b.id &&
           a.copying == b.copying && a.done == b.done && x.target == y.target && x.targetId == y.targetId &&
           x.work == y.work && x.workId == y.workId && x.original == y.original &&
           x.originalPages == y.originalPages && x.originalCut == y.originalCut && x.rewrite == y.rewrite;
}

bool sameFates(const Fates& a, const Fates& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && sameFate(x.second, y.second);
    });
}

// Whether a line lacks the check a run writes at its end: a line cut by a
// crash, or damage.
bool damaged(std::string_view line)
{
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string_view::npos) return true;
    char check[12];
    std::snprintf(check, sizeof check, "%08x", fnv1a32(line.data(), blank));
    return line.substr(blank + 1) != check;
}

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const journal_lines::Journal journal = journal_lines::parse(text);
    for (const auto& [work, fate] : journal.fates) {
        // A copy back is filed under the work file it names.
        if (fate.copying) FUZZ_CHECK(fate.copy.work == work);
    }
    const std::vector<std::string_view> lines = linesOf(text);
    FUZZ_CHECK(std::is_sorted(journal.refused.begin(), journal.refused.end()));
    for (const long number : journal.refused)
        FUZZ_CHECK(number >= 1 && number <= static_cast<long>(lines.size()));

    // A refused line changes nothing, and the reading ends at the first
    // damaged line: the whole lines before it, less those refused, read the
    // same as the whole text, and refuse nothing.
    std::string kept;
    for (std::size_t i = 0; i < lines.size() && !damaged(lines[i]); ++i) {
        if (std::binary_search(journal.refused.begin(), journal.refused.end(), static_cast<long>(i + 1)))
            continue;
        kept.append(lines[i]).push_back('\n');
    }
    const journal_lines::Journal again = journal_lines::parse(kept);
    FUZZ_CHECK(again.refused.empty());
    FUZZ_CHECK(sameFates(journal.fates, again.fates));
    return 0;
}
