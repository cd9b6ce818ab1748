// What part of the output list the output pane shows. The pane (openPane, its
// scroller) owns these values; they live here so the engine, which resets the
// positions and reads the page size at the end of a run, builds without it.
#pragma once

extern long vpos;      // index in outlist of the first entry shown
extern long hpos;      // first character column shown
extern long numlines;  // list entries per page (set by openPane)
extern long numcols;   // characters per line (set by openPane)

// Scratch buffers shared by the settings lookup, the engine's messages and the
// page builder; nobody keeps data in them across a call into another unit.
constexpr int workRoom = 1024;
extern char work1[workRoom];
extern char work2[workRoom];

// The variables above back to their start values (resetEngineState).
void resetPageState();
