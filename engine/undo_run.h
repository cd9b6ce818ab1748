// A kept run of a rewriting run as the program knows it, whether read from
// the store of runs (undo_store.h) or from a record file an earlier program
// wrote (undo_runs.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/files.h"
#include "engine/file_fingerprint.h"
#include "engine/undo_format.h"

// One file of a run, as its record tells it.
struct UndoFileRecord {
    std::uint32_t number = 0;  // its place among the run's files
    std::string host;          // its real host path
    std::string shown;         // its name as the run listed it
    dos::FileId id;
    long long bornAt = -1;  // when the file was made; -1 when not known (a record of an older program)
    FileFingerprint before, after;
    long changes = 0;
    long replaced = 0;        // the strings replaced in it (records deleted); 0 when not kept
    long long changesAt = 0;  // in a record file: where its first change entry starts
    bool ready = false;       // its changes are complete: the run may have rewritten it
    bool dropped = false;     // the run left it as it was
    bool restored = false;    // an undo has put its old bytes back
    // Whether an undo has something to do for it.
    bool toRestore() const { return ready && !dropped && !restored; }
};

// One run, as its record tells it.
struct UndoRunRecord {
    long long sequence = 0;  // its number in the store: a later run has a larger one
    UndoRunInfo info;
    HashKind hashKind = newHashKind;  // what its fingerprints are made with
    std::vector<UndoFileRecord> files;
    bool movedOver = false;  // read from the record file of an earlier program, which kept no strings
    bool ended = false;      // the run came to its end (not killed)
    bool tooLarge = false;   // its record would have passed the limit
    bool broken = false;     // its record could not be written
    bool takenBack = false;  // an undo of it has been done
    bool busy = false;       // its run (or an undo of it) is going on now, in some process
    long long end = 0;       // in a record file: the end of its last whole entry

    bool canBeUndone() const { return !tooLarge && !broken; }
    long filesChanged() const;
    long changes() const;
    // The strings replaced (records deleted) in the files it changed.
    long replaced() const;
    long filesToRestore() const;
};
