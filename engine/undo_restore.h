// Restoring one file of a run from the run's record (undo_record.h).
//
// A file is restored only inside the folder its run searched, and only while
// its bytes are exactly what the run wrote (its identity, with the time it
// was made where the file system keeps one, and its fingerprint); a file
// changed, replaced or removed since is left alone. Its old bytes are rebuilt from the recorded changes into a copy
// and checked against the fingerprint it had before the run, before anything
// is written; then they go over the file through the crash-safe copy back
// that rewrites use (rewrite_journal.h), so the file keeps its inode, owner,
// permissions and links, and a crash in the middle is finished by the next start.
#pragma once

#include <string>

#include "dos/host_file.h"
#include "engine/rewrite_journal.h"
#include "engine/undo_runs.h"

enum class RestoreOutcome {
    restored,      // (in test mode: would be)
    asBefore,      // the file holds its bytes from before the run already
    changedSince,  // it is not what the run wrote: left alone
    outside,       // it lies outside the folder the run searched: left alone
    failed,        // it could not be restored
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::failed;
    std::string why;  // for failed: why, in a few words
};

// Restores the file from the record of the run numbered run in the store, a
// file of the run that searched runFolder ("" for a record that does not
// tell); test: only finds out whether it would be restored.
RestoreResult restoreUndoFile(long long run, const UndoFileRecord& file, const std::string& runFolder,
                              bool test);

// The writing step of a restore: the rebuilt bytes in copy go over target in
// place and onto the disk, with entry (target and copy, as the journal needs
// them) in the journal first, as for the copy back of a rewrite. 0; -1 when
// the write failed (the copy then stays, named in the journal, for the next
// start to finish with); restoreUnjournalled when the journal could not be
// written (journalFailure()): then nothing is.
constexpr int restoreUnjournalled = -2;
int writeRestoredFile(dos::HostFile& target, const dos::HostFile& copy, const CopyBackEntry& entry);
