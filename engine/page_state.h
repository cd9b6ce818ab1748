// What part of the output list the output pane shows. The pane sets it (its
// page size as it opens, its position as it scrolls); the engine reads the
// page size for the scroll bars and puts the position back at the top at the
// end of a run. It lives here so that the engine builds without the pane.
#pragma once

namespace engine {

struct Page {
    long vpos = 0;      // index in outlist of the first entry shown
    long hpos = 0;      // first character column shown
    long numlines = 0;  // list entries per page (set by openPane)
    long numcols = 0;   // characters per line (set by openPane)
};

const Page& page();
void setPageSize(long numlines, long numcols);
void setPagePosition(long vpos, long hpos);

}  // namespace engine

// The page back to its start values (resetEngineState).
void resetPageState();
