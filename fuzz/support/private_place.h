// A folder of the fuzzing process's own, made at its first use and removed at
// its end. The state, runtime and configuration folders and the home folder
// point into it, so that whatever an input makes a reader do, it never reaches
// the user's journals, records of runs or settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The folder's host path (under $TMPDIR, else /tmp), readable by its owner only.
const std::string& privatePlace();

// Writes the bytes to the file of that name in the private place, over what
// it held; its host path. Ends the process when the file cannot be written:
// an input that was never read would pass for one read without a finding.
std::string writePrivateFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// Ends the process with the reason on stderr, as a finding: a property the
// reader promises did not hold for this input.
[[noreturn]] void broken(const char* what);

}  // namespace fuzzing

// A property that must hold for every input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) ::fuzzing::broken(__FILE__ ": " #condition);                                       \
    } while (false)
