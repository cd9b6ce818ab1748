// The copy back of a rewriting run that does not ask, in batches: the work
// files of a few files are put on the disk by one barrier, which goes on
// while the walk reads the next files; after it, each file gets a last look
// and is copied back under its update lock, and its lines are listed in the
// order the files were scanned. A copy back is on the disk only after the
// barrier of the next batch; its work file stays until then.
#pragma once

#include "dos/stream.h"
#include "engine/file_fingerprint.h"
#include "engine/result_log.h"
#include "utils/filename.h"

// What the copy back asks of the scan it serves: the name the lines about a
// file are told under (the scan's mfile, set to each file of a batch in turn
// and put back after), and the summary that closes a file's ending.
struct BatchScan {
    FileName& current;
    LineResult (*summary)(long hits);
};

// The work file of the file being scanned (name, opened for its rewrite as
// editfile) has been finished: the file waits for the barrier of its batch,
// its ending listed then, and editfile is taken. Anything but lineListed: the
// file is not kept, and the work file goes with the scan (the report says
// why). read: the bytes the work file was made from; kept: whether it was.
LineResult deferCopyBack(const FileName& name, dos::File*& editfile, long hits,
                         const FingerprintBuilder& read, bool& kept);

// A file was added to the batch: when the batch is full, the batch before it
// is finished and its barrier begins, to go on while the next files are read.
// A run that asks finishes each file before the next question.
void batchGrew(const BatchScan& scan);

// The files waiting end now when their lines held pass the limit, rather
// than hold the lines of the file being scanned without bound.
LineResult finishBatchesHoldingTooMuch(const BatchScan& scan);

// Whether a work file of the run waits in the DOS folder.
bool workFileWaitsIn(const char* folder);

// Puts the last copy back on the disk, when it still waits for the barrier of
// the next rewritten file: once it is there its work file goes; when the disk
// failed it stays and the list says so.
LineResult settleBatches(const BatchScan& scan);

// Closes what the batches hold, after their barrier, and forgets them: the
// files stay as they are, their work files where they are.
void resetBatches();
