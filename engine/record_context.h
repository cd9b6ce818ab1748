// The records a listing run shows around each matching one (-A, -B, -C): up
// to beforeContext records kept back as the scan passes them, afterContext
// records listed after each match, and a gap line ("--") between groups that
// do not touch. One file at a time; the scan tells this unit every record.
#pragma once

#include "engine/line_source.h"
#include "engine/raw_record.h"
#include "engine/step_outcome.h"

namespace engine {

// Whether this run lists records around its matches.
bool listsContext();

// A file's listing pass begins: nothing kept, nothing listed yet.
void beginContext();

// A record that is not listed as a match (none in it, or past -m's last):
// listed now as a record after a match, or kept as one that may come before
// the next. offset: where the record starts in the file (-1 unknown).
Step contextRecord(const ScanRecord& record, long long offset);

// A matching record is about to be listed: the file's heading, a gap when the
// records kept (or the match itself) do not follow the last record listed,
// and the records kept.
Step beforeMatch(const ScanRecord& record);

// The matching record was listed: the next afterContext records follow it.
void afterMatch(const ScanRecord& record);

// Records still to list after the last match (a run that stops at -m's
// count lists them before it leaves the file).
bool afterContextLeft();

// Where the record is and every occurrence in it, for a line of that role.
// The occurrence search is left as it was after the record's first occurrence,
// so that record editing deals with that one next.
LineSourcePtr describeRecord(const ScanRecord& record, long long offset, LineSource::Role role);

}  // namespace engine
