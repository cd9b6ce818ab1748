// Fault injection for tests: make the file services fail as a full disk, a bad
// sector or a refused removal would, so callers can show they lose no data.
#pragma once

#include <functional>

namespace dos {

// From now on, writes through all streams together reach the host for bytes more
// bytes; the write that goes past that fails (it keeps what fits and reports
// diskFull), and so does every later one. A negative value turns it off.
void failWritesAfter(long long bytes);

// From now on, reads through all streams together get bytes more bytes from the
// host; after that every read of a stream fails (readFault, error indicator set),
// also where the data would have ended. A negative value turns it off.
void failReadsAfter(long long bytes);

// From now on, count more additions to the program's own host files (the
// journal of rewrites, the records of runs: HostFile::append) succeed; each
// one after them fails as on a full disk. A negative value turns it off.
void failHostAppendsAfter(int count);

// While on, remove() fails with accessDenied and leaves the file.
void failRemove(bool on);

// While on, rename() and replaceFile() fail with accessDenied and change nothing.
void failRename(bool on);

// From now on, count more syncs (fsync, and each stream of a sync barrier)
// succeed; each one after them fails with writeFault, as on a disk that cannot
// write (the data given to the host may or may not be on it), and so does the
// barrier it is part of. A negative value turns it off.
void failSyncsAfter(int count);

// While set, every sync the file services ask of the host (a stream's fsync,
// a host file's, each file and folder of a sync barrier) first calls hook
// with the descriptor synced and whether its folder entries are asked for
// too (fsync rather than fdatasync): a test can tell what went to the disk.
// The hook may be called from worker threads, several at once. An empty hook
// turns it off.
void onHostSync(std::function<void(int fd, bool entries)> hook);

// While set, chdir() calls hook with the path it was given before it looks at
// the host: a test can change the tree at that moment, as another program may
// between a listing and the change into a directory it showed. An empty hook
// turns it off.
void onChdir(std::function<void(const char* path)> hook);

// Named points of the file services where a test can step in: the hook runs
// when the services pass the point (a kill there, a name swapped there). One
// hook per name; nullptr removes it. The points:
//   "overwrite.begin"    a file is about to be written over in place (nothing written yet)
//   "overwrite.half"     about half of its pages are written
//   "overwrite.written"  every page is written, the file not yet cut to its new length
//   "overwrite.cut"      cut to length, not yet on the disk
//   "barrier.begin"      a sync barrier is about to put its files on the disk
//   "barrier.done"       a sync barrier's files are all on the disk
//   "entries.change"     the program is about to add or remove entries of a folder
//                        itself (its names looked at, nothing changed yet)
//   "entries.changed"    the host has made that change (or refused it); the program
//                        has not been told yet
using FaultHook = void (*)();
void atFaultPoint(const char* name, FaultHook hook);

// All faults off (hooks included).
void clearFaults();

}  // namespace dos
