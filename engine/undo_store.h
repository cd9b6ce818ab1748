// The kept runs in one SQLite database, undo.db in the state folder
// (state_folder.h), in WAL mode: a table of runs, one of their files and one
// of the changed records of each file, each change with the record's place,
// its line, its old bytes and the bytes the run wrote in its place (an undo
// checks that the file still holds those before it puts the old ones back),
// each as a zstd frame where that is smaller.
//
// What a run records goes in as the entries of the record format
// (undo_format.h), each applied as the record file's reader applies it, a
// group of them in one transaction; the record files of earlier programs are
// moved over the same way.
//
// The database and its -wal and -shm files, and the file of run locks beside
// them, are used only while each is a plain file of the user's own that
// nobody else may read or write, opened without following a link: otherwise
// the store is left alone for the process and named once (" Ignored %s: it
// is not private to you").
//
// A run going on holds the lock of one byte of undo.lock, its number; a
// killed run holds none, and an undo takes the same lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/host_file.h"
#include "engine/undo_format.h"
#include "engine/undo_run.h"

namespace undo_store {

// One entry of a run, as a record file holds it.
struct Entry {
    undo_format::Tag tag;
    std::string payload;
};

// The database's path; "" when there is no state folder.
std::string databasePath();

// Whether the store can be used now: opened once per process (and again for
// another state folder).
bool usable();
// Whether the store is left alone for a file of it that is not private to the user.
bool leftAsNotPrivate();

// A new run, numbered after every one there, with its lock taken in lock
// before any other process can see it. Its number, or 0 (nothing stored).
long long addRun(const UndoRunInfo& info, HashKind kind, bool movedOver, dos::HostFile& lock);

// Applies the entries to the run, in order, in one transaction; durable: the
// transaction is on the disk when it returns. 0; -1 when nothing of them was
// stored (also for an entry that does not fit the run).
int storeEntries(long long run, const std::vector<Entry>& entries, bool durable);

// Everything stored so far is put on the disk. 0 or -1.
int makeDurable(long long run);

// The store's write-ahead log, open for a sync barrier: once the barrier has
// synced it, every transaction committed before is on the disk, as a durable
// commit would have put it, while the barrier's other files are synced
// beside it. false when it cannot be opened (makeDurable() is left).
bool openLogForSync(dos::HostFile& log);

// The folder the store lies in, whose names a barrier puts on the disk.
std::string storeFolder();

// The run keeps no file from now on: its files and their changes go. 0 or -1.
int forgetFiles(long long run);

// The run goes with its files and changes. 0 or -1.
int removeRun(long long run);

// Each stored run, newest first, with its files (their changes counted, not
// read), until each returns true. false when the store could not be read.
bool forEachRun(const std::function<bool(UndoRunRecord&)>& each);

// The run numbered so; false when it is not there.
bool readRun(long long number, UndoRunRecord& run);

// Whether the run, or an undo of it, is going on now in some process.
bool runBusy(long long number);

// Takes the run's lock for an undo: held while lock stays open. false when
// the run (or another undo of it) holds it.
bool lockRun(long long number, dos::HostFile& lock);

// The changes of one file of a run, in order.
class Changes {
public:
    Changes(long long run, std::uint32_t file);
    ~Changes();
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;
    // The next change; false at the end, or when the store could not be read.
    bool next(long long& place, std::string& oldBytes, std::string& newBytes);

private:
    struct Query;
    Query* query_;
};

// Removes the oldest runs beyond keep that changed a file, then the oldest
// while those kept hold more than sizeLimit bytes of changes, and runs
// killed before they changed a file: none going on. The newest run that
// changed a file stays whatever its size.
void prune(long keep, long long sizeLimit);

// The bytes of changes the store keeps at most, 2 GB; tests make it smaller.
long long sizeLimit();
void setSizeLimit(long long bytes);

// The bytes of changes the run keeps (its old and new record bytes).
long long runBytes(long long run);

// The numbers of every run stored, going on or not, newest first.
std::vector<long long> storedRuns();

}  // namespace undo_store
