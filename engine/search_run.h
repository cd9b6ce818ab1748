// A search run: prepares the typed parameters, decides what kind of run this
// is, walks the directories and hands every matching file to the file scan.
//
// What a run is asked to do and what it counts is in run_state.h; the walk
// and its state in walk.h.
#pragma once

#include <cstdint>
#include <string>

#include "dos/drives.h"
#include "engine/run_state.h"
#include "engine/ui_port.h"
#include "engine/walk.h"
#include "utils/filename.h"

// Every program-wide value of the engine back to its start value, as when the
// program started: the options, the list, the settings, the walk, the scan and
// record editing (open files closed), the page, and the silent UI port. For a
// fresh start between tests; never during a run.
void resetEngineState();

// The whole run: preparation (opening the parameters dialog while the search
// string is empty), walk, closing lines, scroll bars. Synchronous.
void searchBegin();

// The output of a run (or an undo) begins: the list emptied, the pane rebuilt.
void openRunOutput();
// It ends: the pane at the top of the list, its scroll bars set, repainted.
void closeRunOutput();

// The output pane's scroll bars for a list of totlines lines, the longest
// longest cells, on a page of numlines by numcols; positions untouched.
OutputScrollSettings scrollRangesFor(long totlines, long longest, long numlines, long numcols);
// The same for the list and the page as they stand.
OutputScrollSettings outputScrollRanges();
// Applies outputScrollRanges() through the UI port.
void setOutputScrollRanges();
