// The journal reader over any text: what a dead process left, cut anywhere,
// or planted. Only the reading is fuzzed; the recovery that acts on what was
// read changes files, and no input may make it change any.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/rewrite_journal.h"
#include "support/private_place.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [work, fate] : readJournal(text)) {
        // A copy back is filed under the work file it names.
        if (fate.copying) FUZZ_CHECK(fate.copy.work == work);
    }
    return 0;
}
