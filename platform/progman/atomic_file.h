// Writing a file so that it is either there whole or not changed at all.
#pragma once

#include <string>
#include <string_view>

namespace kvw::progman {

// Writes text to a new file beside path, puts it on the disk and renames it
// to path (replacing a file of that name). False, with path untouched and
// no file left over, when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view text);

}  // namespace kvw::progman
