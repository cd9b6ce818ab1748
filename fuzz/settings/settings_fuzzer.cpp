// The settings reader over any text: every value it takes must stay within
// what the rest of the program counts on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/search_run.h"
#include "engine/settings.h"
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
    const engine::Options& options = engine::options();
    const engine::Settings& settings = engine::settings();
    for (const std::int16_t flag : {options.ignorecase, options.testmode, options.deleting, options.recurse,
                                    options.names, options.regex, settings.openMaximized, options.dosnames})
        FUZZ_CHECK(isFlag(flag));
    for (const std::int16_t colour :
         {settings.dataLineColor, settings.matchPhraseColor, settings.infoColor, settings.fileNameColor})
        FUZZ_CHECK(isColour(colour));
    FUZZ_CHECK(settings.undoruns >= 0 && settings.undoruns <= maxUndoRuns);
    FUZZ_CHECK(std::memchr(engine::params().kvwpath, 0, sizeof engine::params().kvwpath) != nullptr);
    // The folder of the program's files is empty or ends in its backslash.
    const std::size_t k = std::strlen(settings.kpath);
    FUZZ_CHECK(k <= kpathText + 1);
    FUZZ_CHECK(k == 0 || settings.kpath[k - 1] == '\\');
    return 0;
}
