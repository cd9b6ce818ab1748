// The journal of a process's rewrites, kept in the state folder, so that the
// next start can finish a copy back a crash cut short and remove the work
// files a killed run left. Each process keeps a journal of its own, locked
// while the process lives: a start takes up only journals whose lock is free.
//
// The copy back writes the file over in place. For that instant the journal
// names the work file holding the complete text, and the fingerprints that
// let the next start prove the file is nothing but a torn mix of the two
// texts before it finishes the copy.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dos/files.h"
#include "dos/host_file.h"
#include "dos/sync_barrier.h"
#include "engine/file_fingerprint.h"
#include "engine/result_log.h"

struct CopyBackEntry {
    std::string target;  // the file's host path, links resolved
    dos::FileId targetId;
    std::string work;  // the work file's host path
    dos::FileId workId;
    FileFingerprint original;                  // the file before the copy back
    std::vector<std::uint32_t> originalPages;  // its page hashes (FingerprintBuilder)
    std::uint32_t originalCut = 0;             // its hash from the rewrite's length to that page's end
    FileFingerprint rewrite;                   // the work file
};

// A work file was made: it is this process's own, to be removed by the next
// start should the process die. Not waited for on the disk: a crash of the
// machine loses at most the knowledge that an empty or unfinished work file is ours.
void journalWorkFile(const std::string& work, const dos::FileId& id);

// Written before the file is touched, and on the disk with the barrier the
// caller runs before that (addJournalTo). 0, or -1 when the journal could
// not be written (the copy back then has no protection).
int journalCopyBack(const CopyBackEntry& entry);

// The journal, when there is one, is to reach the disk with barrier.
void addJournalTo(dos::SyncBarrier& barrier);

// The work file is gone, or its copy back is on the disk: nothing to do for it any more.
void journalDone(const std::string& work);

// The end of a run: a journal that holds nothing still needed is removed.
void endJournal();

// Said once per process, at the first rewrite: what protection is missing
// (the state folder cannot be written), or "".
std::string journalProblemOnce();

// At the start of either program: finishes every copy back a dead process
// cut short, or finds it finished, and removes its work file (" The interrupted
// update of %s was completed from %s"); leaves a file changed since alone and
// names it; removes the work files dead processes left that hold no needed
// text. What it found are the first lines of the next run's list (KORVEXW
// has no list yet when it starts). Returns the number of files left torn or
// changed, 0 when all is well; when not 0, recoveryfailed is set (run_outcome.h).
int recoverInterruptedUpdates();

// Lists what recovery found, once (the start of a run).
LineResult listRecoveryReport();

// Closes this process's journal without removing it (tests: as a killed process leaves it).
void abandonJournal();

// Whether the file holds a torn state of a copy back of entry, the rewrite
// in work: the rewrite's first bytes, then the original's (or the rewrite's
// first bytes alone, where the rewrite is longer); the original and the
// whole rewrite count as such states too. Exposed for tests.
enum class TargetState { finished, torn, changed, unreadable };
TargetState judgeTarget(const dos::HostFile& target, const dos::HostFile& work, const CopyBackEntry& entry);

// What a journal's lines say of one work file: made (with its identity), its
// copy back begun, done.
struct WorkFileFate {
    bool made = false;
    dos::FileId id;
    bool copying = false;
    CopyBackEntry copy;
    bool done = false;
};

// A journal's lines, by work file; a line cut by a crash ends the reading.
// Exposed for tests.
std::map<std::string, WorkFileFate> readJournal(const std::string& text);
