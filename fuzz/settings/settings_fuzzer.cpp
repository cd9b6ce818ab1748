// The settings reader over any text: every value it takes must stay within
// what the rest of the program counts on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/result_log.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/shown_name.h"
#include "support/private_place.h"

namespace {

bool isFlag(std::int16_t flag)
{
    return flag == 0 || flag == 1;
}

bool isColour(std::int16_t index)
{
    return index >= 0 && index <= 15;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resetEngineState();
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    readSettings(text);
    for (const std::int16_t flag :
         {ignorecase, testmode, deleting, recurse, names, regex, openMaximized, dosnames})
        FUZZ_CHECK(isFlag(flag));
    for (const std::int16_t colour : {dataLineColor, matchPhraseColor, infoColor, fileNameColor})
        FUZZ_CHECK(isColour(colour));
    FUZZ_CHECK(undoruns >= 0 && undoruns <= maxUndoRuns);
    FUZZ_CHECK(std::memchr(kvwpath, 0, sizeof kvwpath) != nullptr);
    // The folder of the program's files is empty or ends in its backslash.
    const std::size_t k = std::strlen(kpath);
    FUZZ_CHECK(k <= kpathText + 1);
    FUZZ_CHECK(k == 0 || kpath[k - 1] == '\\');
    return 0;
}
