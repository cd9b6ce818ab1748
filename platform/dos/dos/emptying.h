// The end of the emptying the streams hand on (emptyLater, dos/stream.h).
#pragma once

namespace dos {

// Waits until every cut of emptyLater is done: for the end of a run, before
// its worker threads end (workers::finish()).
void endEmptying();

}  // namespace dos
