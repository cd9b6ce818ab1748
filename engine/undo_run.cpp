/*
 * Sums up a run from its file records, counted afresh at each call, so flags set later show in the
 * next total.
 */
#include "engine/undo_run.h"

#include <algorithm>

namespace {

bool changed(const UndoFileRecord& f)
{
    // A file already restored still counts as changed.
    return f.ready && !f.dropped;
}

}  // namespace

long UndoRunRecord::filesChanged() const
{
    return static_cast<long>(std::count_if(files.begin(), files.end(), changed));
}

long UndoRunRecord::changes() const
{
    long n = 0;
    for (const UndoFileRecord& f : files)
        if (changed(f)) n += f.changes;
    return n;
}

long UndoRunRecord::replaced() const
{
    long n = 0;
    for (const UndoFileRecord& f : files)
        if (changed(f)) n += f.replaced;
    return n;
}

long UndoRunRecord::filesToRestore() const
{
    // With three changed files, one of them restored, this gives 2 while filesChanged() stays at
    // 3.
    return static_cast<long>(
        std::count_if(files.begin(), files.end(), [](const UndoFileRecord& f) { return f.toRestore(); }));
}
