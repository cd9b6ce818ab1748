// Restoring one file of a run from the run's record (undo_record.h).
//
// A file is restored only while its bytes are exactly what the run wrote (its
// identity and fingerprint); a file changed, replaced or removed since is
// left alone. Its old bytes are rebuilt from the recorded changes into a copy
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
    failed,        // it could not be restored
};

struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::failed;
    std::string why;  // for failed: why, in a few words
};

// Restores the file from the record open as record; test: only finds out
// whether it would be restored.
RestoreResult restoreUndoFile(const dos::HostFile& record, const UndoFileRecord& file, bool test);

// The writing step of a restore: the rebuilt bytes in copy go over target in
// place and onto the disk, with entry (target and copy, as the journal needs
// them) in the journal first, as for the copy back of a rewrite. 0 or -1 (the
// copy then stays, named in the journal, for the next start to finish with).
int writeRestoredFile(dos::HostFile& target, const dos::HostFile& copy, const CopyBackEntry& entry);
