// PATH as the user typed it, in the form the engine searches.
#pragma once

#include <string>

#include "engine/run_state.h"

// A DOS path (it names a drive, as in C:\SRC\*.C, or holds a backslash) and a bare
// pattern (*.TXT) pass as typed. A host folder becomes its DOS name with "\*.*", so
// "korvex -r . word" searches the current folder's tree. Any other host path
// (/home/me/src/*.c, src/*.c, an existing long name) becomes its DOS full name
// through the drive table. Returns false, with the reason in error, for a host
// path outside every drive or without a DOS name.
bool dosPathArgument(const std::string& typed, std::string& dosPath, std::string& error);

// Sets PATH as the path the request searches (kvwpath, or longpath for a host path). A DOS
// path passes as typed. With DOS names shown (dosnames) everything else is
// turned into its DOS form, as dosPathArgument does, so that a run is exactly
// the old program's; otherwise it is a host path (relative ones to the working
// folder) whose folder the engine searches as a drive of its own. Returns false,
// with the reason in error, when PATH cannot be searched.
bool setPathArgument(const std::string& typed, engine::RunRequest& request, std::string& error);
