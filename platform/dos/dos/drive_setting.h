// The drive table as the user sets it for every program: the environment
// variable KORVEX_DRIVES="C=/;D=/mnt/data" maps each drive letter to a host
// folder. Without the variable the default table holds.
#pragma once

#include <string>

namespace dos {

// Applies the table named by value (entries LETTER=FOLDER separated by ';').
// Returns false, with the reason in error, for a malformed entry or a table the
// DOS layer refuses (a repeated letter, a folder that does not exist).
bool applyDriveSetting(const char* value, std::string& error);

// Applies KORVEX_DRIVES when it is set; true when it is not. error as above.
bool applyDriveSettingFromEnvironment(std::string& error);

}  // namespace dos
