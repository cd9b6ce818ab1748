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
#include "engine/journal_lines.h"
#include "engine/result_log.h"

// Nothing is rewritten without its journal: each step below is in the
// journal before it is taken, and a step whose line cannot be written is not
// taken at all (journalFailure() says why).

// A work file is about to be made under the host path work: should this
// process die, the next start removes it, provided it is there still empty and
// was made just after. Not waited for on the disk: a crash of the machine
// loses at most the knowledge that an empty work file is ours. 0, or -1 when
// the journal could not be written: the work file must not be made then.
int journalNewWorkFile(const std::string& work);

// A work file is there under the host path work (or a spare of the run is
// about to be moved to that name): it is this process's own, to be removed by
// the next start should the process die. 0 or -1, as above.
int journalWorkFile(const std::string& work, const dos::FileId& id);

// Written before the file is touched, and on the disk with the barrier the
// caller runs before that (addJournalTo). 0, or -1 when the journal could
// not be written: the file must not be touched then.
int journalCopyBack(const CopyBackEntry& entry);

// Why the journal could not be written the last time it failed, in a few words.
std::string journalFailure();

// The journal, when there is one, is to reach the disk with barrier.
void addJournalTo(dos::SyncBarrier& barrier);

// The work file is gone, or its copy back is on the disk: nothing to do for it any more.
void journalDone(const std::string& work);

// The end of a run: a journal that holds nothing still needed is removed.
void endJournal();

// Said once per process, at the first rewrite: what protection is weaker
// than usual (the journal is kept where it does not last), or "".
std::string journalProblemOnce();

// This process's own journal ("" while it has none).
const std::string& ownJournalPath();

// At the start of either program: takes up the journals dead processes left
// in the state folders, those private to the user only. Finishes every copy
// back a dead process cut short, or finds it finished, and removes its work
// file (" The interrupted update of %s was completed from %s"); leaves a file
// changed since alone and names it; removes the work files dead processes
// left that hold no needed text. A journal may only finish or remove what a
// run of ours could have left: a work file of its target's folder, of the
// identity recorded; anything else in it is refused and named. A journal
// whose recovery could not be completed is kept in failed/ in its state
// folder, and named. What it found are the first lines of the next run's list
// (KORVEXW has no list yet when it starts). Returns the number of problems
// (files left torn or changed, lines refused), 0 when all is well; when not
// 0, engine::noteRecoveryFailed() is told (run_state.h).
int recoverInterruptedUpdates();

// Lists what recovery found, and the notices of the state folders, once (the
// start of a run; those that come later at the next call).
LineResult listRecoveryReport();

// Closes this process's journal without removing it, as a killed process leaves it; what
// is said once is said again (tests: a process of its own).
void abandonJournal();
