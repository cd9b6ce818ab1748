// The kept runs, as the store holds them (undo_store.h): read back, numbered
// and pruned; and the record files of earlier programs, each a run of its
// own in the undo folder, read once and moved into the store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dos/host_file.h"
#include "engine/undo_run.h"

// undo/ in the program's state folder (state_folder.h): the record files of
// earlier programs, and the copies an undo rebuilds a file in. "" when there
// is no state folder.
std::string undoFolder();

// Reads a record file of an earlier program from the open file; false when
// it is no record. Read up to its last whole entry (run.end).
bool readUndoRun(const dos::HostFile& file, UndoRunRecord& run);

// Every kept run, newest first; with enough, up to the first run it takes.
// The record files of earlier programs are moved into the store first; those
// that are empty, cannot be read or are not private to the user are left as
// they are, and unusable, when given, gets a line naming each (and the store,
// when it cannot be read).
std::vector<UndoRunRecord> keptUndoRuns(const std::function<bool(const UndoRunRecord&)>& enough = {},
                                        std::vector<std::string>* unusable = nullptr);

// Removes the oldest runs beyond keep, and beyond the store's size limit, and
// those of runs killed before they changed a file (no slot is theirs), but
// none whose run is going on.
void pruneUndoRuns(long keep);
