// The end of the emptying the streams hand on (emptyLater, dos/stream.h).
#pragma once

namespace dos {

// Every cut of emptyLater is done, and the thread that made them ends: for
// the end of a run, so that the program has no thread left over (a process
// forked with threads has them missing in the child).
void endEmptying();

}  // namespace dos
