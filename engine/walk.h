// The directory walk: the files of one directory, then depth first each of
// its subdirectories, through the system's current directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/files.h"
#include "dos/find.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/step_outcome.h"
#include "utils/filename.h"

namespace engine {

// Where the walk stands. Other units read it through walkState(); the walk
// alone changes it.
struct WalkState {
    FileName fname;                              // the parsed search path
    char curdir[dirRoom] = "";                   // current directory, full DOS name
    char initdir[dirRoom] = "";                  // directory current when the run began
    std::int16_t level = 0;                      // depth below the start directory
    char dname[maxWalkDepth + 1][dirRoom] = {};  // dname[d]: subdirectory walked at depth d (1..maxWalkDepth)

    // The walk's own. The file cursor: one for the whole walk, since a
    // directory's files are all scanned before any of its subdirectories is
    // entered.
    dos::ffblk fileCursor;
    char fileCursorDir[dirRoom] = "";  // curdir when the cursor's search began
    // The directories the walk is inside, from its start directory down to
    // the current one, as files: a link back up to one of them is not entered.
    std::vector<dos::FileId> walkPath;
};

const WalkState& walkState();
// The same for the host walk (host_walk.cpp), the walk's other half: it
// moves the current folder and the file cursor as the walk here does.
WalkState& hostWalkState();

// A run begins: curdir is the current directory, and the directory the run
// goes back to at its end (initdir).
void beginWalk();
// The search path a run walks (fname).
void setSearchPath(const FileName& path);

}  // namespace engine

// The walk's file cursor: the name it found is the file searchfile() opens.
const char* foundFileName();

// The walk's cursor as it stands on the file searchfile() opens, for the
// services that take the entry as the listing showed it; nullptr when the
// current directory is not the one it lists.
const dos::ffblk* foundFile();

// The walk's state back to its start values (resetEngineState).
void resetWalkState();

// What the walk hands each file it finds to, and asks before it shows the
// user a message: the run gives it the file scan.
struct WalkSink {
    // Scans the file under the walk's cursor (foundFile()).
    std::function<engine::Step()> scanFile;
    // Puts down what waits for the disk; lineRefused when the list refused a line.
    std::function<LineResult()> settle;
};

// The walk and its closing lines. stopRun: stopped without closing lines;
// stopWalk: the walk stopped early (Cancel, no file found, the list refused a
// line), its closing lines listed after it, or a closing line was refused.
// The walk itself is the DOS view's (process_subdirs), or hostWalk's when
// given: the walk of a host path (host_walk.h), which stands on this unit.
using HostWalker = engine::Step (*)(const WalkSink& sink);
engine::Step process(const WalkSink& sink, HostWalker hostWalk = nullptr);
// process in two steps, for a run over several search paths: the walk of the
// search path set last (setSearchPath), without closing lines; then, once
// after the last path, the closing lines (walked: how the walks ended).
engine::Step walkSearchPath(const WalkSink& sink, HostWalker hostWalk = nullptr);
engine::Step closeWalk(const WalkSink& sink, engine::Step walked);
// The current directory and, depth first, everything below it.
engine::Step process_subdirs(const WalkSink& sink);
// Every matching file of the current directory (stopWalk also when no file matches).
engine::Step Directory(const WalkSink& sink);

// The filter on names (name_filter.h) for a walk that begins in startFolder
// (a host path): the run's globs, and the ignore files in a host run unless
// the run searches them too.
void beginRunFilter(const std::string& startFolder);

// curdir = the current directory.
void getcur();
// One folder the walk leaves out, told in the list as " Cannot search %s: %s"
// (shown: its name as shown, why: the reason) and counted: the rest of the
// tree is still searched. lineRefused when the list could not take it.
LineResult cannotSearchFolder(const std::string& shown, const std::string& why);

// Removes the last component of a full DOS directory name (C:\A\B -> C:\A, C:\A -> C:).
void stripdir(char* dir);
