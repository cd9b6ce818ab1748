// The drive table from the environment: KORVEX_DRIVES="C=/;D=/mnt/data" maps each
// drive letter to a host folder. Without the variable the DOS layer's default holds.
#pragma once

#include <string>

// Applies the table named by value (entries LETTER=FOLDER separated by ';').
// Returns false, with the reason in error, for a malformed entry or a table the
// DOS layer refuses (a repeated letter, a folder that does not exist).
bool applyDriveSetting(const char* value, std::string& error);
