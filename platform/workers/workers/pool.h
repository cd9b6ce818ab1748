// The program's worker threads: one pool for everything that runs beside the
// walk (the reading ahead, the files cut to nothing, the sync barriers).
//
// A job is handed over with post() and runs on one of the threads, which the
// pool starts as jobs need them, up to a limit; a job that finds every thread
// busy and the limit reached waits its turn in the order given. finish() ends
// the threads once every job is done: a run calls it as it ends, so that a
// process forked after the run (the program starting a helper, a test) has no
// thread of its parent's missing. A forked child that uses the pool gets a
// pool of its own; it never touches the parent's.
//
// Lock order: the pool's lock is the last lock taken (README.md lists every
// lock of the program's threads in order). A unit may hold its own lock while
// it posts a job; the pool holds its lock only to queue and hand out jobs,
// never while a job runs, and calls nothing of anybody's under it. A job may
// post further jobs; it must not call finish() (it would wait for itself).
//
// No thread ever watches for work: an idle one sleeps on a condition until a
// job is queued or the pool ends.
#pragma once

#include <cstddef>
#include <functional>

namespace workers {

// Runs job on a worker thread; with copies, that many times, each on a
// thread of its own as far as there are threads. False when no thread could
// be had to run it (the host refused every one): none runs, and the caller
// does the work itself or goes without.
bool post(std::function<void()> job, std::size_t copies = 1);

// Waits until every job posted (and every one they posted) is done; then the
// threads end. The pool starts again with the next post(). Not for a job.
void finish();

// How many worker threads this process has just now.
std::size_t threads();

}  // namespace workers
