// The reader of the records kept for undo, over any bytes in a record file:
// one cut short by a crash, damaged on the disk, or made up.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "dos/host_file.h"
#include "engine/undo_runs.h"
#include "support/private_place.h"

namespace {

bool sameFile(const UndoFileRecord& a, const UndoFileRecord& b)
{
    return a.number == b.number && a.host == b.host && a.shown == b.shown && a.id == b.id &&
           a.before == b.before && a.after == b.after && a.changes == b.changes &&
           a.changesAt == b.changesAt && a.ready == b.ready && a.dropped == b.dropped &&
           a.restored == b.restored;
}

bool sameRun(const UndoRunRecord& a, const UndoRunRecord& b)
{
    return a.info.time == b.info.time && a.info.path == b.info.path && a.info.search == b.info.search &&
           a.info.replacement == b.info.replacement && a.info.deleting == b.info.deleting &&
           a.ended == b.ended && a.tooLarge == b.tooLarge && a.broken == b.broken &&
           a.takenBack == b.takenBack && a.end == b.end && a.hashKind == b.hashKind &&
           std::equal(a.files.begin(), a.files.end(), b.files.begin(), b.files.end(), sameFile);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::privatePlace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzing::writePrivateFile("run-00000001.kvu", data, size);
    const dos::HostFile file(path, dos::HostFile::Mode::read);
    FUZZ_CHECK(file.isOpen());
    UndoRunRecord run;
    if (!readUndoRun(file, run)) return 0;
    // What was read lies within the file, and no file is both left alone and restored.
    FUZZ_CHECK(run.end >= 0 && run.end <= static_cast<long long>(size));
    for (const UndoFileRecord& f : run.files) {
        FUZZ_CHECK(f.changes >= 0);
        FUZZ_CHECK(f.changes == 0 || (f.changesAt > 0 && f.changesAt < run.end));
        if (f.toRestore()) FUZZ_CHECK(f.ready && !f.dropped);
    }
    FUZZ_CHECK(run.filesToRestore() <= static_cast<long>(run.files.size()));

    // The record ends at its last whole entry: cut there, it reads the same,
    // so nothing of an entry past its end can have been taken in.
    const std::string cutPath =
        fuzzing::writePrivateFile("run-00000002.kvu", data, static_cast<std::size_t>(run.end));
    const dos::HostFile cut(cutPath, dos::HostFile::Mode::read);
    UndoRunRecord again;
    FUZZ_CHECK(readUndoRun(cut, again));
    FUZZ_CHECK(sameRun(run, again));
    return 0;
}
