// The record of what a rewriting run changed, kept so that the run can be
// taken back file by file, exactly (undo_restore.h). For each file it holds
// where the file is (host path, device and inode), a fingerprint of its bytes
// before and after, and the old and new bytes of every changed or deleted
// record with its place: never a copy of the whole file.
//
// The rewrite tells the record what it does, in this order:
//
//     beginUndoRun(info);                        // once; nothing is written yet
//     for each file it rewrites:
//         beginUndoFile(host, shown, id);
//         addUndoChange(place, line, old, new);  // every changed or deleted record, in order
//         undoFileReady(before, after, replaced); // complete: stored in the record
//     then, for the files made ready since the last barrier:
//         addUndoRecordTo(barrier);              // committed; on the disk with the barrier before their copies back
//         undoFileSynced(onDisk);                // how that barrier ended, for all of them
//     (undoFileDropped() instead of undoFileReady() when a file is left as it
//     was before it is ready, undoFileWithdrawn(number) after)
//     endUndoRun();
//
// A crash after the barrier leaves a change that can be taken back; one
// before it leaves the file as it was. Each run keeps its record in the store
// of runs (undo_store.h), locked while the run lasts, stored when its first
// file is ready (a run killed before that leaves nothing that counts); the
// last undoruns (settings.h) that changed a file are kept. A run whose record would pass undoRecordLimit()
// records nothing more and cannot be undone; undoProblemOnce() says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/files.h"
#include "dos/sync_barrier.h"
#include "engine/file_fingerprint.h"
#include "engine/undo_format.h"

void beginUndoRun(const UndoRunInfo& info);
// A file the run is about to rewrite. host: its real host path; shown: its
// name as the run listed it; bornAt: when it was made (dos::birthTimeOf), so
// that a file made later in its place is known even when its inode number
// came back.
void beginUndoFile(const std::string& host, const std::string& shown, const dos::FileId& id,
                   long long bornAt);
// One record of the file: place is where its bytes start in the file as it
// was, line its line number; newBytes is empty for a deleted record.
void addUndoChange(long long place, long line, std::string_view oldBytes, std::string_view newBytes);
// The file's changes are complete, with the fingerprints the file has
// (before) and will have (after) and the strings replaced in it (the records
// deleted): stored in the record, on the disk before the barrier the rewrite
// runs before its copy back. Returns false when they could
// not be written: the run is then one that cannot be undone
// (undoProblemOnce() tells why), and the rewrite may still go on. True when
// the run records nothing (undoruns 0).
bool undoFileReady(const FileFingerprint& before, const FileFingerprint& after, long replaced);
// The number of the file begun last, for undoFileWithdrawn(); 0 when the run
// records nothing.
std::uint32_t undoFileNumber();
// The record of the files made ready so far is committed, to reach the disk
// with barrier (which syncs the store's log); those made ready while it syncs
// wait for the next one.
void addUndoRecordTo(dos::SyncBarrier& barrier);
// The barrier that was to put the files' changes on the disk (the one
// addUndoRecordTo was given last) ended: onDisk false when it failed, and
// those files were left as they were (the record says so).
void undoFileSynced(bool onDisk);
// The rewrite left the file as it was: nothing of it is to be restored.
void undoFileDropped();
// A file made ready (number: undoFileNumber() then) was left as it was after
// all, before or after the barrier but before its copy back.
void undoFileWithdrawn(std::uint32_t number);
// The end of the run: the record is closed (removed when no file was changed)
// and the oldest records beyond undoruns go.
void endUndoRun();

// Said once per run, at the first problem: why the run cannot be undone; "" when it can.
std::string undoProblemOnce();

// The record's largest size, 1 GB; tests make it smaller.
long long undoRecordLimit();
void setUndoRecordLimit(long long bytes);

// Back to the start values; an open record is closed as a killed run leaves it.
void resetUndoRecorder();
