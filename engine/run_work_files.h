// The work files a rewriting run has made and not removed yet: those waiting
// for their file's copy back to reach the disk, those kept as a file's only
// complete copy, and spares. A spare is a finished work file whose copy is on
// the disk, kept open to become a later file's work file: it is moved to that
// file's folder under the first free name and written over. Making and
// removing a file for every rewrite costs the disk more than the rewrite.
#pragma once

#include <string>

#include "dos/files.h"
#include "dos/stream.h"

// A work file the run made, as long as it is there.
struct RunWorkFile {
    std::string spec;    // its DOS name
    std::string folder;  // its DOS folder, the file's too
    std::string host;    // as the journal names it
    dos::FileId id;
};

// The host path the journal is to know the new work file spec of the DOS
// folder folder by, before anything is there: the folder's host path and the
// name as it is made ("" when the folder has none).
std::string workFileHostPath(const char* folder, const char* spec);

// A new run: none of the run's work files are known (open spares are closed).
void resetRunWorkFiles();

// The work file is the run's own: the walk never searches it, even where a
// link leads into its folder again.
void workFileMade(const dos::FileId& id);

// Removes a work file of the run, only the one it made: whatever took its
// name meanwhile is not ours. True when it is gone. The journal is the
// caller's to tell.
bool removeWorkFile(const RunWorkFile& work);

// The run no longer has the work file (it was not removed: it is kept, or
// not the run's own any more).
void forgetWorkFile(const dos::FileId& id);

// The run's work files hold these DOS names (as openwork makes them) from
// when they are made to when they are removed or moved away.
void workFileNamed(const char* spec);
void workFileNameFreed(const char* spec);

// Whether the DOS name spec is held by one of the run's work files other
// than a spare: openwork passes it by without asking the host, as it is
// taken. (A spare of that name is taken as it is.)
bool nameHeldByRun(const char* spec);

// Whether an entry of this name (a DOS name, or a host name in any case) may
// be one of the run's work files: KORVEXW.000 to .063 as openwork names them,
// or a spare moved in under such a name.
bool namedLikeWorkFile(const char* name);

// Whether the entry the walk found (found: its cursor, or null; name: its
// DOS name, in the DOS folder dosDir) is one of the run's work files.
bool ownWorkFile(const dos::ffblk* found, const char* name, const char* dosDir);

// What the entry the walk found stands for (found, name, dosDir as for
// ownWorkFile), for a name a work file may have.
enum class WorkFileLook {
    notWorkFile,      // no work file of a run going on: searched as any file
    anotherRunsFile,  // a work file of another run going on: never counted, listed or searched
    empty,            // nothing in it when looked at: counted, but not read, for it may be
                      // a work file another run has just made and not yet locked
};
// Every run holds its update lock (dos::lockForUpdate) on each of its work
// files from before their first byte until after their name is gone; a dead
// run's files hold none, and are searched as the user's files are.
WorkFileLook lookAtWorkFileName(const dos::ffblk* found, const char* name, const char* dosDir);

// The work file's copy back is on the disk: it is kept open as a spare (its
// text emptied out meanwhile), or removed when there are enough spares.
// Either way it is the run's from now on, and the journal says so.
void spareWorkFile(dos::File* file, const RunWorkFile& work);

// A spare moved to the DOS name spec in the DOS folder folder (the name
// openwork tries for the file to be rewritten there): open, at its start, to
// be written and cut (dos::chsize) at the end of the new text, for its old
// text may still be there should emptying it have failed; host is the name
// the journal now knows it by.
// nullptr when there is no spare, or when the name is taken (the spare stays
// for the next name), or when the journal cannot name it there first. A
// spare that cannot move there (another file system) is removed, so the
// caller makes a new file.
dos::File* reuseSpareWorkFile(const char* spec, const char* folder, std::string& host);

// A work file the run keeps as its file's only complete copy (the copy back
// failed): the run holds it open, and so under its lock, till the run ends.
void keepWorkFile(dos::File* file);

// The end of the run: its spares are removed, and the journal says so; the
// work files it kept are closed and stay.
void removeSpareWorkFiles();
