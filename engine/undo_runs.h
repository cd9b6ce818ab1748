// The kept records of rewriting runs, as the undo folder holds them: their
// files, read back, numbered and pruned.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/host_file.h"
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
    long long changesAt = 0;  // where its first change entry starts in the record
    bool ready = false;       // its changes are complete: the run may have rewritten it
    bool dropped = false;     // the run left it as it was
    bool restored = false;    // an undo has put its old bytes back
    // Whether an undo has something to do for it.
    bool toRestore() const { return ready && !dropped && !restored; }
};

// One run, as its record tells it.
struct UndoRunRecord {
    std::string recordPath;
    long long sequence = 0;  // the record file's number: a later run has a larger one
    UndoRunInfo info;
    HashKind hashKind = newHashKind;  // what its fingerprints and entry checks are made with
    std::vector<UndoFileRecord> files;
    bool ended = false;      // the run came to its end (not killed)
    bool tooLarge = false;   // its record would have passed the limit
    bool broken = false;     // its record could not be written
    bool takenBack = false;  // an undo of it has been done
    bool busy = false;       // its run (or an undo of it) is going on now, in some process
    long long end = 0;       // the end of its last whole entry

    bool canBeUndone() const { return !tooLarge && !broken; }
    long filesChanged() const;
    long changes() const;
    long filesToRestore() const;
};

// undo/ in the program's state folder (state_folder.h); "" when there is none.
std::string undoFolder();

// Reads a record from the open file; false when it is no record.
bool readUndoRun(const dos::HostFile& file, UndoRunRecord& run);

// Whether the run of the record changed a file, or may have: one killed before
// that holds no change and is not kept. False also for what is no record.
bool recordHoldsAChange(const dos::HostFile& file);

// Every kept run, newest first; with enough, up to the first run it takes.
// Record files that are empty, cannot be read or are not private to the user
// are passed by; unusable, when given, gets a line naming each.
std::vector<UndoRunRecord> keptUndoRuns(const std::function<bool(const UndoRunRecord&)>& enough = {},
                                        std::vector<std::string>* unusable = nullptr);

// A new record file, numbered after every one there, created, locked and
// given start (the opening and the run) at once; one that cannot take start
// goes again. 0 or -1.
int createUndoRecord(std::string& path, dos::HostFile& file, const std::string& start);

// Removes the oldest records beyond keep, and those of runs killed before they
// changed a file (no slot is theirs), but none whose run is going on, none
// that cannot be read, none that is not private to the user.
void pruneUndoRuns(long keep);

// Adds an entry at the end of the record (one hashed with kind), put on the disk when sync is set. 0 or -1.
int appendUndoEntry(dos::HostFile& file, HashKind kind, undo_format::Tag tag, const std::string& payload,
                    bool sync);
